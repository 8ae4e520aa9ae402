/*
 * Turns the Appearance pane's choices into two stored texts and reads them back. Nothing is
 * cached: a choice is written to the user defaults, their valueChanged signal comes back through
 * the connection made in the constructor, and the matching property signal makes the pane read the
 * store again. The defaults are held by reference and must outlive the model.
 */
#include "AppearanceSettingsModel.h"

#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace tarnova {

CatalogTextSize catalogTextSizeForSliderValue(double value)
{
    // std::clamp would let NaN through, and casting NaN to an index is undefined behaviour.
    if (std::isnan(value))
        return CatalogTextSize::standard;
    // Rounding comes before clamping: 1.4 gives step 1, 1.5 gives step 2, and 7 is held at the
    // last step, 2.
    const double step = std::clamp(std::round(value), 0.0, double(std::size(allCatalogTextSizes) - 1));
    return allCatalogTextSizes[static_cast<size_t>(step)];
}

QStringList textSizeLabels()
{
    return {localized(QStringLiteral("Standard")), localized(QStringLiteral("Larger (110%)")),
            localized(QStringLiteral("Largest (120%)"))};
}

AppearanceSettingsModel::AppearanceSettingsModel(UserDefaults& defaults, EventSink trackEvent, QObject* parent)
    : QObject(parent), defaults_(defaults), trackEvent_(std::move(trackEvent))
{
    // chooseTheme calls the sink without testing it, and calling an empty std::function throws.
    if (!trackEvent_)
        trackEvent_ = [](const QString& name, const StringDictionary& parameters) {
            trackAnalyticsEvent(name, parameters);
        };
    // The pane shows the stored values whoever writes them.
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == themeKey)
            emit selectedThemeChanged();
        else if (key == textSizeKey)
            emit textSizeChanged();
    });
}

QString AppearanceSettingsModel::selectedTheme() const
{
    return defaults_.stringValue(themeKey).value_or(rawValue(AppTheme::system));
}

int AppearanceSettingsModel::selectedThemeIndex() const
{
    // Exact, so that "dark" selects no card.
    const auto match = std::find_if(std::begin(allAppThemes), std::end(allAppThemes),
                                    [this](AppTheme theme) { return rawValue(theme) == selectedTheme(); });
    // The position in allAppThemes is also the card's position in themes() and the index
    // chooseTheme(int) takes, so the three must share one order.
    return match == std::end(allAppThemes) ? -1 : int(std::distance(std::begin(allAppThemes), match));
}

QVariantList AppearanceSettingsModel::themes()
{
    QVariantList themes;
    for (AppTheme theme : allAppThemes) {
        themes.append(QVariantMap{
            {QStringLiteral("theme"), rawValue(theme)},
            {QStringLiteral("title"), title(theme)},
            {QStringLiteral("accessibleName"),
             LocalizedStringResource::withArguments(QStringLiteral("%@ theme"), {title(theme)}).toString()}});
    }
    return themes;
}

CatalogTextSize AppearanceSettingsModel::textSize() const
{
    return catalogTextSizeFromRaw(defaults_.stringValue(textSizeKey).value_or(QString()))
        .value_or(CatalogTextSize::standard);
}

void AppearanceSettingsModel::chooseTheme(int index)
{
    // An index outside the cards is ignored, including the -1 that selectedThemeIndex gives for no
    // match.
    if (index >= 0 && index < int(std::size(allAppThemes)))
        chooseTheme(allAppThemes[index]);
}

void AppearanceSettingsModel::chooseTheme(AppTheme theme)
{
    // Read before the write, as afterwards the store would already hold the new theme. With
    // nothing stored, choosing the system theme stores it but records no event, because
    // selectedTheme() already reported it as the default.
    const QString previous = selectedTheme();
    const QString chosen = rawValue(theme);
    defaults_.setValue(themeKey, chosen);
    if (chosen != previous)
        trackEvent_(QStringLiteral("Settings.themeChanged"), {{QStringLiteral("theme"), chosen}});
}

void AppearanceSettingsModel::moveTextSizeSlider(double value)
{
    defaults_.setValue(textSizeKey, rawValue(catalogTextSizeForSliderValue(value)));
}

} // namespace tarnova
