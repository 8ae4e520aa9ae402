#include "ProcessLaunchError.h"

#include <QFileInfo>

#include <cstring>

namespace tarnova {

ProcessLaunchError::ProcessLaunchError(int errnoValue, QString executablePath)
    : errno_(errnoValue), executablePath_(std::move(executablePath))
{
}

QString ProcessLaunchError::errorDescription() const
{
    // The system's wording, as the platform's own launch errors carry it.
    return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be launched: %2")
        .arg(QFileInfo(executablePath_).fileName(), QString::fromLocal8Bit(std::strerror(errno_)));
}

} // namespace tarnova
