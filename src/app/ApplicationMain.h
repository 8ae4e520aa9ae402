#pragma once

namespace tarnova {

// The ordinary start: the application with its windows, on the Qt event
// loop until the user quits. Qt reads its own options from the arguments.
int applicationMain(int& argc, char** argv);

} // namespace tarnova
