/*
 * Asks the system once whether the processor is 64-bit Arm and answers later calls from the stored
 * result.
 */
#include "Platform.h"

#include <QString>
#include <QSysInfo>

#if defined(Q_OS_MACOS)
#include <sys/sysctl.h>
#endif

namespace tarnova {

bool isArm64Machine()
{
    static const bool arm64 = [] {
#if defined(Q_OS_MACOS)
        // Stays 0, and so gives false, when the query fails.
        int value = 0;
        size_t size = sizeof(value);
        sysctlbyname("hw.optional.arm64", &value, &size, nullptr, 0);
        return value == 1;
#else
        // No "hw.optional.arm64" here: ask the processor architecture instead.
        return QSysInfo::currentCpuArchitecture() == QLatin1String("arm64");
#endif
    }();
    return arm64;
}

} // namespace tarnova
