#include "ApplicationAppearance.h"

#include "views/design/Appearance.h"
#include "views/design/DesignTokens.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QWindow>

namespace tarnova {
namespace {

struct AppliedState {
    AppTheme appearance = AppTheme::system;
    QMetaObject::Connection desktopFollower;
};

AppliedState& appliedState()
{
    static AppliedState state;
    return state;
}

void setPalette(bool dark)
{
    if (QGuiApplication::instance())
        QGuiApplication::setPalette(applicationPalette(dark));
}

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// The platform's own palette, unless the desktop's preference (read from its
// settings portal) is darker or lighter than that palette: Qt does not read
// the portal's colour scheme itself. Setting a palette tells the design's
// appearance of a palette change, which can come back here.
void followDesktop()
{
    static bool following = false;
    if (following || !QGuiApplication::instance())
        return;
    const QScopedValueRollback guard(following, true);
    QGuiApplication::setPalette(QPalette());
    const bool dark = Appearance::shared().isDark();
    if (isDarkPalette(QGuiApplication::palette()) != dark)
        setPalette(dark);
}

} // namespace

AppTheme applicationAppearance(const QString& theme)
{
    return appThemeFromRaw(theme).value_or(AppTheme::system);
}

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
    palette.setColor(QPalette::Highlight, color(ColorToken::accent));
    palette.setColor(QPalette::HighlightedText, color(ColorToken::fixedCream));
    palette.setColor(QPalette::Link, color(ColorToken::accentText));
    palette.setColor(QPalette::LinkVisited, color(ColorToken::accentText));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(ColorToken::inkFainter));
    return palette;
}

void applyAppTheme(const QString& theme)
{
    AppliedState& state = appliedState();
    state.appearance = applicationAppearance(theme);
    QObject::disconnect(state.desktopFollower);
    switch (state.appearance) {
    case AppTheme::light:
        setPalette(false);
        return;
    case AppTheme::dark:
        setPalette(true);
        return;
    case AppTheme::system:
        // The design's appearance already follows the desktop; the platform's
        // controls follow it with it.
        followDesktop();
        Appearance& appearance = Appearance::shared();
        state.desktopFollower = QObject::connect(&appearance, &Appearance::isDarkChanged, &appearance, followDesktop);
        return;
    }
}

void adoptApplicationPalette(QWindow& window)
{
    // Without a palette of ours the style's own stays untouched.
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return;
    QEvent change(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(&window, &change);
}

AppTheme appliedAppearance()
{
    return appliedState().appearance;
}

} // namespace tarnova
