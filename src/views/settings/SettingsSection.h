#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

// The six tabs of the settings window, in the order they are shown.
enum class SettingsSection { general, appearance, homebrew, privacy, updates, about };

inline constexpr SettingsSection allSettingsSections[] = {
    SettingsSection::general, SettingsSection::appearance, SettingsSection::homebrew,
    SettingsSection::privacy, SettingsSection::updates,    SettingsSection::about};

// A tab as the window's tab bar shows it.
struct SettingsTab {
    SettingsSection section;
    // Looked up in the localisation table by its English wording.
    QString title;
    // The system symbol's name.
    QString symbol;

    bool operator==(const SettingsTab&) const = default;
};

SettingsTab settingsTab(SettingsSection section);
// The section at a tab position; nothing outside 0 to 5.
std::optional<SettingsSection> settingsSectionAt(int index);
int tabIndex(SettingsSection section);

// Which tab the settings window shows. The application owns one for the
// life of the process, so the choice survives closing the window, and the
// help window sets it before it brings the window forward.
class SettingsSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY sectionChanged)
    // Each entry: "title" and "symbol".
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
public:
    using QObject::QObject;

    SettingsSection section() const { return section_; }
    void setSection(SettingsSection section);
    int index() const { return tabIndex(section_); }
    // A position outside the tabs is ignored.
    void setIndex(int index);
    static QVariantList tabs();

Q_SIGNALS:
    void sectionChanged();

private:
    SettingsSection section_ = SettingsSection::general;
};

} // namespace tarnova
