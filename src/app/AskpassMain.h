#pragma once

#include "LaunchArguments.h"

namespace tarnova {

// Askpass mode: shows the password prompt once and hands the answer to
// `sudo`. Builds its own Qt application from the program name alone, starts
// no service and touches no settings. Returns the process's exit status
// (0 when a password went out, 1 otherwise).
int askpassMain(const char* programName, const AskpassRequest& request);

} // namespace tarnova
