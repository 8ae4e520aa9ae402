#pragma once

#include <functional>

namespace tarnova {

class TarnovaApp;
class TarnovaScenes;

// Called once the main window is made and before the event loop runs.
using ApplicationStarted = std::function<void(TarnovaApp&, TarnovaScenes&)>;

// The ordinary start: the application with its windows, on the Qt event
// loop until the user quits. Qt reads its own options from the arguments.
// `started` lets a measuring program follow the very start a user gets.
int applicationMain(int& argc, char** argv, const ApplicationStarted& started = {});

} // namespace tarnova
