#include "ApplicationAppearance.h"

#include "views/design/Appearance.h"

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
