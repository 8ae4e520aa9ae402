#include "LaunchMain.h"

#include "ApplicationMain.h"
#include "AskpassMain.h"
#include "DefaultsMain.h"
#include "LaunchArguments.h"

#include <cstdio>

namespace tarnova {

int launchMain(int argc, char** argv)
{
    const QStringList arguments = commandLineArguments(argc, argv);
    const char* programName = argc > 0 ? argv[0] : "tarnova";
    if (const std::optional<AskpassRequest> request = askpassRequest(arguments))
        return askpassMain(programName, *request);
    const DefaultsRequest defaults = defaultsRequest(arguments);
    if (defaults.usageError) {
        std::fputs(qPrintable(defaultsUsage()), stderr);
        return 2;
    }
    if (defaults.command)
        return defaultsMain(programName, *defaults.command);
    // A stray "--askpass-cancel-marker" is left to the application, which
    // ignores it. Linux desktops have no automatic window tabbing to switch off.
    return applicationMain(argc, argv);
}

} // namespace tarnova
