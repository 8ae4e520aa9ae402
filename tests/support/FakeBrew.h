#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tarnova::test {

// Writes executable shell scripts that stand in for `brew` (and its helpers)
// into a temporary folder of their own.
class FakeBrewBuilder {
public:
    FakeBrewBuilder();

    QString folder() const;
    QString filePath(const QString& name) const;

    // Writes "#!/bin/sh", a line exporting FAKE_BREW_DIR (the folder), then
    // `body`, as an executable file; returns its path.
    QString writeScript(const QString& name, const QByteArray& body);
    QString writeBrew(const QByteArray& body) { return writeScript(QStringLiteral("brew"), body); }

    // A `brew` that prints the bytes of a fixture file and exits with `status`.
    QString writeReplayingBrew(const QString& fixture, int status);

    // Writes a plain file beside the scripts; returns its path.
    QString writeFile(const QString& name, const QByteArray& content);

private:
    QTemporaryDir dir_;
};

} // namespace tarnova::test
