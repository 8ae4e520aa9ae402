/*
 * Combines the stored theme with the desktop's preferences into the light or dark state and the
 * reduced motion flag that the views read. Either source changing leads to the same recomputation,
 * which signals only real differences. The text scale is not held here; its change signal is
 * simply passed on.
 */
#include "Appearance.h"

#include "support/UserDefaults.h"

#include <QJSEngine>
#include <QPointer>

namespace tarnova {

namespace {

QPointer<Appearance>& installed()
{
    // The guarded pointer turns null when the installed object is destroyed, after which shared()
    // falls back to the live one.
    static QPointer<Appearance> appearance;
    return appearance;
}

} // namespace

Appearance::Appearance(AppearanceSettings* settings, DesktopPreferences* desktop, QObject* parent)
    : QObject(parent), settings_(settings), desktop_(desktop)
{
    // The initial state is computed before anyone can be connected, so signals sent here reach no
    // listener.
    update();
    connect(settings_, &AppearanceSettings::themeChanged, this, &Appearance::update);
    connect(settings_, &AppearanceSettings::textSizeChanged, this, &Appearance::catalogTextScaleChanged);
    connect(desktop_, &DesktopPreferences::changed, this, &Appearance::update);
}

Appearance& Appearance::shared()
{
    if (Appearance* appearance = installed())
        return *appearance;
    // Built on first use and kept until the process ends. Both sources must exist before the
    // appearance, whose constructor reads them, and are handed to it as children afterwards.
    static Appearance* live = [] {
        auto* settings = new AppearanceSettings(UserDefaults::standard());
        auto* desktop = new SystemDesktopPreferences();
        auto* appearance = new Appearance(settings, desktop);
        settings->setParent(appearance);
        desktop->setParent(appearance);
        return appearance;
    }();
    return *live;
}

void Appearance::setShared(Appearance* appearance)
{
    // Affects later calls of shared() only; connections already made to the previous object stay
    // with it.
    installed() = appearance;
}

Appearance* Appearance::create(QQmlEngine*, QJSEngine*)
{
    Appearance* appearance = &shared();
    // Without this the QML engine could take ownership of the singleton and delete an object that
    // C++ code still uses.
    QJSEngine::setObjectOwnership(appearance, QJSEngine::CppOwnership);
    return appearance;
}

QColor Appearance::color(ColorToken token) const
{
    return resolvedColor(token, isDark_);
}

void Appearance::update()
{
    bool dark = false;
    switch (settings_->theme()) {
    case AppTheme::light: dark = false; break;
    case AppTheme::dark: dark = true; break;
    case AppTheme::system: dark = desktop_->prefersDark(); break;
    }
    if (dark != isDark_) {
        isDark_ = dark;
        Q_EMIT isDarkChanged();
    }
    const bool reduce = !desktop_->animationsEnabled();
    if (reduce != reduceMotion_) {
        reduceMotion_ = reduce;
        Q_EMIT reduceMotionChanged();
    }
}

} // namespace tarnova
