/*
 * Picks the program's mode and returns that mode's exit status. The arguments are parsed into one
 * list, which is tested in a fixed order: askpass, settings, then the ordinary launch.
 */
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
    // With argc 0, argv[0] is a null pointer, so a fixed name stands in.
    const char* programName = argc > 0 ? argv[0] : "tarnova";
    // Tested first, so "--askpass" anywhere wins, even in "--set-default KEY --askpass".
    if (const std::optional<AskpassRequest> request = askpassRequest(arguments))
        return askpassMain(programName, *request);
    const DefaultsRequest defaults = defaultsRequest(arguments);
    if (defaults.usageError) {
        std::fputs(qPrintable(usage()), stderr);
        return 2;
    }
    if (defaults.command)
        return defaultsMain(programName, *defaults.command);
    // Answered before any Qt application object exists, so that they work
    // without a display.
    const LaunchRequest launch = launchRequest(arguments);
    switch (launch.kind) {
    case LaunchRequest::Kind::usage:
        std::fputs(qPrintable(usage()), stdout);
        return 0;
    case LaunchRequest::Kind::version:
        // TARNOVA_VERSION must be a string literal, as it is joined to the text by adjacency;
        // puts() adds the newline.
        std::puts("tarnova " TARNOVA_VERSION);
        return 0;
    case LaunchRequest::Kind::usageError:
        std::fprintf(stderr, "tarnova: unexpected argument: %s\n", qPrintable(launch.unexpectedArgument));
        std::fputs(qPrintable(usage()), stderr);
        return 2;
    case LaunchRequest::Kind::application:
        break;
    }
    // Linux desktops have no automatic window tabbing to switch off.
    return applicationMain(argc, argv);
}

} // namespace tarnova
