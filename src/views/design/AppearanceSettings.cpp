/*
 * Keeps typed copies of the stored theme and text size in step with the user defaults. Setters
 * write the raw text and then read it back through the same reload that handles changes made
 * elsewhere, so there is one path by which the copies change. The tooltip delay has no copy and is
 * read from the defaults at each call.
 */
#include "AppearanceSettings.h"

#include "support/UserDefaults.h"

namespace tarnova {

namespace {
const QString themeKey = QStringLiteral("appTheme");
const QString textSizeKey = QStringLiteral("catalogTextSize");
} // namespace

AppearanceSettings::AppearanceSettings(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults)
{
    reload(themeKey);
    reload(textSizeKey);
    connect(&defaults_, &UserDefaults::valueChanged, this, &AppearanceSettings::reload);
}

void AppearanceSettings::setTheme(AppTheme theme)
{
    defaults_.setValue(themeKey, rawValue(theme));
    // Reloading at once makes the new value current on return. If the store's signal has already
    // done so, the comparison in reload() prevents a second notification.
    reload(themeKey);
}

void AppearanceSettings::setTextSize(CatalogTextSize size)
{
    defaults_.setValue(textSizeKey, rawValue(size));
    reload(textSizeKey);
}

void AppearanceSettings::setThemeRawValue(const QString& raw)
{
    if (const auto theme = appThemeFromRaw(raw))
        setTheme(*theme);
}

void AppearanceSettings::setTextSizeRawValue(const QString& raw)
{
    if (const auto size = catalogTextSizeFromRaw(raw))
        setTextSize(*size);
}

int AppearanceSettings::toolTipDelay() const
{
    const std::optional<qint64> delay = defaults_.integerValue(toolTipDelayKey);
    // Both limits are accepted, so 0 and 60000 count, while -1 or 60001 gives the default of 500.
    return delay && *delay >= 0 && *delay <= 60000 ? int(*delay) : defaultToolTipDelay;
}

void AppearanceSettings::reload(const QString& key)
{
    // With no copy to compare against, this signals on each reported change, even if the resulting
    // delay is the same.
    if (key == toolTipDelayKey)
        Q_EMIT toolTipDelayChanged();
    else if (key == themeKey) {
        const AppTheme theme = appThemeFromRaw(defaults_.stringValue(themeKey).value_or(QString()))
                                   .value_or(AppTheme::system);
        // Changing one unrecognised text for another keeps the default in effect and signals
        // nothing.
        if (theme != theme_) {
            theme_ = theme;
            Q_EMIT themeChanged();
        }
    } else if (key == textSizeKey) {
        const CatalogTextSize size = catalogTextSizeFromRaw(defaults_.stringValue(textSizeKey).value_or(QString()))
                                         .value_or(CatalogTextSize::standard);
        if (size != textSize_) {
            textSize_ = size;
            Q_EMIT textSizeChanged();
        }
    }
}

} // namespace tarnova
