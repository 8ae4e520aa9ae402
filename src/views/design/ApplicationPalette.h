#pragma once

#include <QPalette>

namespace tarnova {

// The palette of the platform's own controls (alerts, menus, file dialogs,
// scroll bars) in the design's light or dark colours.
QPalette applicationPalette(bool dark);

} // namespace tarnova
