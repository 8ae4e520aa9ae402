#include "LaunchMain.h"

#include "ApplicationMain.h"
#include "AskpassMain.h"
#include "LaunchArguments.h"

namespace tarnova {

int launchMain(int argc, char** argv)
{
    if (const std::optional<AskpassRequest> request = askpassRequest(commandLineArguments(argc, argv)))
        return askpassMain(argc > 0 ? argv[0] : "tarnova", *request);
    // A stray "--askpass-cancel-marker" is left to the application, which
    // ignores it. Linux desktops have no automatic window tabbing to switch off.
    return applicationMain(argc, argv);
}

} // namespace tarnova
