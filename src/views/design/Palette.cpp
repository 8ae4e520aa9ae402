/*
 * Relays the appearance's light or dark switch as the palette's change signal, and builds the
 * singleton on the shared appearance.
 */
#include "Palette.h"

namespace tarnova {

Palette::Palette(Appearance& appearance, QObject* parent) : QObject(parent), appearance_(appearance)
{
    connect(&appearance_, &Appearance::isDarkChanged, this, &Palette::changed);
}

Palette* Palette::create(QQmlEngine*, QJSEngine*)
{
    return new Palette(Appearance::shared());
}

} // namespace tarnova
