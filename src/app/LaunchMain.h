#pragma once

namespace tarnova {

// The process entry: picks the mode from the arguments before any Qt
// application object exists, then runs askpass mode or the application.
// Returns the process's exit status.
int launchMain(int argc, char** argv);

} // namespace tarnova
