#include "ApplicationPalette.h"

#include "DesignTokens.h"

namespace tarnova {

QPalette applicationPalette(bool dark)
{
    const auto color = [dark](ColorToken token) { return resolvedColor(token, dark); };
    const QColor surface = color(ColorToken::surfaceSolid);
    const QColor ink = color(ColorToken::ink);
    QPalette palette(ink, surface);
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Base, dark ? surface.darker(115) : surface.lighter(103));
    palette.setColor(QPalette::AlternateBase, dark ? surface.lighter(112) : surface.darker(104));
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::Button, dark ? surface.lighter(118) : surface.darker(106));
    // The band behind a file dialog's title and footer: a shade of the
    // surface, on which the ink reads (the palette's own guess is white).
    palette.setColor(QPalette::Light, dark ? surface.lighter(125) : surface.lighter(102));
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::BrightText, color(ColorToken::fixedCream));
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, ink);
    palette.setColor(QPalette::PlaceholderText, color(ColorToken::inkFaint));
    // What the style draws a highlighted menu item or title in: the accent's
    // text shade, under the fixed ink where that shade is light, so that
    // the item reads (the accent itself gives cream 3.2:1 at best).
    palette.setColor(QPalette::Highlight, color(ColorToken::accentText));
    palette.setColor(QPalette::HighlightedText, color(dark ? ColorToken::fixedInk : ColorToken::fixedCream));
    palette.setColor(QPalette::Link, color(ColorToken::accentText));
    palette.setColor(QPalette::LinkVisited, color(ColorToken::accentText));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(ColorToken::inkFainter));
    return palette;
}

} // namespace tarnova
