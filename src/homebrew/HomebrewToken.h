#pragma once

#include "support/Error.h"

#include <QString>
#include <QStringView>

namespace tarnova {

// Whether a text has the form of a Homebrew token: ASCII letters, digits and
// "-", "_", "+", "@", "."; a tap-qualified token adds "user/tap/" in front.
// Nothing else may reach a `brew` command line as a token; in particular no
// leading "-", which `brew` would read as an option.
bool isHomebrewTokenForm(QStringView text);

// A `brew` run refused because a token or argument lacked that form.
class InvalidHomebrewTokenError final : public Error {
public:
    explicit InvalidHomebrewTokenError(QString token) : token_(std::move(token)) {}

    const QString& token() const { return token_; }

    QString typeName() const override { return QStringLiteral("InvalidHomebrewTokenError"); }
    QString domain() const override { return QStringLiteral("Tarnova.InvalidHomebrewTokenError"); }
    qint64 code() const override { return 1; }
    QString errorDescription() const override;
    std::unique_ptr<Error> clone() const override { return std::make_unique<InvalidHomebrewTokenError>(*this); }

private:
    QString token_;
};

} // namespace tarnova
