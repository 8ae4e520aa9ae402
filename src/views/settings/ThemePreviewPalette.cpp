/*
 * Switches the preview's appearance and signals only a real change.
 */
#include "ThemePreviewPalette.h"

namespace tarnova {

void ThemePreviewPalette::setDark(bool dark)
{
    if (dark_ == dark)
        return;
    dark_ = dark;
    emit darkChanged();
}

} // namespace tarnova
