/*
 * Maps the settings sections to their tabs and positions, and keeps the chosen one. Changes by
 * section and by index both end in setSection, the single place that stores the choice and signals
 * it.
 */
#include "SettingsSection.h"

#include "support/Localizable.h"

#include <QVariantMap>
#include <iterator>

namespace tarnova {

// The switch has no default, so compilers can warn about a section without a tab. A value outside
// the enumeration would reach Q_UNREACHABLE, which is undefined behaviour.
SettingsTab settingsTab(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return {section, localized(QStringLiteral("General")), QStringLiteral("gearshape")};
    case SettingsSection::appearance:
        return {section, localized(QStringLiteral("Appearance")), QStringLiteral("paintbrush")};
    case SettingsSection::homebrew:
        return {section, localized(QStringLiteral("Homebrew")), QStringLiteral("shippingbox")};
    case SettingsSection::privacy:
        return {section, localized(QStringLiteral("Privacy")), QStringLiteral("hand.raised")};
    case SettingsSection::updates:
        return {section, localized(QStringLiteral("Updates")), QStringLiteral("arrow.triangle.2.circlepath")};
    case SettingsSection::about:
        return {section, localized(QStringLiteral("About")), QStringLiteral("info.circle")};
    }
    Q_UNREACHABLE();
}

std::optional<SettingsSection> settingsSectionAt(int index)
{
    if (index < 0 || index >= int(std::size(allSettingsSections)))
        return std::nullopt;
    return allSettingsSections[index];
}

// The inverse of settingsSectionAt only while the enumeration and allSettingsSections list the
// sections in the same order: homebrew is 2 in both. Reordering one alone would select the wrong
// tab.
int tabIndex(SettingsSection section)
{
    return static_cast<int>(section);
}

void SettingsSelection::setSection(SettingsSection section)
{
    // Choosing the current section again emits nothing, so listeners run only on a real change.
    if (section_ == section)
        return;
    section_ = section;
    emit sectionChanged();
}

void SettingsSelection::setIndex(int index)
{
    if (const auto section = settingsSectionAt(index))
        setSection(*section);
}

QVariantList SettingsSelection::tabs()
{
    QVariantList tabs;
    for (SettingsSection section : allSettingsSections) {
        const SettingsTab tab = settingsTab(section);
        tabs.append(QVariantMap{{QStringLiteral("title"), tab.title}, {QStringLiteral("symbol"), tab.symbol}});
    }
    return tabs;
}

} // namespace tarnova
