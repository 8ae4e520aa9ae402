#pragma once

#include "support/Error.h"

namespace tarnova {

// A child process that could not be started, with the system's own reason.
class ProcessLaunchError final : public Error {
public:
    ProcessLaunchError(int errnoValue, QString executablePath);

    int errnoValue() const { return errno_; }
    const QString& executablePath() const { return executablePath_; }

    QString typeName() const override { return QStringLiteral("ProcessLaunchError"); }
    QString domain() const override { return QStringLiteral("NSPOSIXErrorDomain"); }
    qint64 code() const override { return errno_; }
    QString errorDescription() const override;
    std::unique_ptr<Error> clone() const override { return std::make_unique<ProcessLaunchError>(*this); }

private:
    int errno_;
    QString executablePath_;
};

} // namespace tarnova
