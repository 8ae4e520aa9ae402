#pragma once

#include "views/design/AppTheme.h"
#include "views/design/ApplicationPalette.h"

#include <QString>

class QWindow;

namespace tarnova {

// The look a theme text asks of the whole application: "Light" and "Dark"
// (exactly, letter case included) force one; every other text follows the
// desktop.
AppTheme applicationAppearance(const QString& theme);

// Sets the whole application's look from a theme text. A forced look holds
// until the next call; following the desktop also follows its changes.
void applyAppTheme(const QString& theme);

// Gives a window just made the application's palette. Quick Controls give a
// new window their style's own palette and take the application's only when
// it changes, so a window made after the theme was applied (every window:
// the theme is applied before the first) would keep the style's light one.
void adoptApplicationPalette(QWindow& window);

// The look set by the last applyAppTheme (System before the first).
AppTheme appliedAppearance();

} // namespace tarnova
