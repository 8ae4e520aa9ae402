#pragma once

#include "LaunchArguments.h"

namespace tarnova {

// Stores or removes one setting in the standard user defaults and returns
// the exit status, without opening a window. Settings such as the address
// of a catalogue mirror have no control in the window.
int defaultsMain(const char* programName, const DefaultsCommand& command);

} // namespace tarnova
