#pragma once

#include "views/design/SettingsSaveNotice.h"
#include "views/settings/AboutSettingsModel.h"
#include "views/settings/AppearanceSettingsModel.h"
#include "views/settings/GeneralPreferences.h"
#include "views/settings/GeneralSettingsModel.h"
#include "views/settings/HomebrewStatusModel.h"
#include "views/settings/PrivacySettingsModel.h"
#include "views/settings/SettingsSection.h"
#include "views/settings/UpdaterService.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tarnova {

// What the settings window is made with besides the application's services;
// every empty member is the live one.
struct SettingsWindowOptions {
    // Which standard Homebrew locations to offer; by default this machine.
    std::optional<HomebrewHost> host;
    // Where `brew` is looked for; by default the local Homebrew service's.
    std::shared_ptr<const FileManager> fileManager;
    std::unique_ptr<LoginItemManaging> loginItemManager;
    std::unique_ptr<AppManagementPermissionProviding> permissionProvider;
    std::unique_ptr<ApplicationActivationNotifying> activation;
    std::shared_ptr<WebPageOpening> webPages;
    ConsentEffects consentEffects;
    AppearanceSettingsModel::EventSink trackEvent;
    // The About pane's information dictionary; by default this program's.
    std::optional<QVariantMap> info = applicationInfoDictionary();
    // By default the shared repository addresses.
    std::optional<QUrl> repositoryURL;
    std::optional<QUrl> issueReportURL;
};

// Everything the settings window's panes show, made once per window: the
// application's tab selection and update service, and a model per pane over
// the local Homebrew service and the user defaults.
class SettingsWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(tarnova::SettingsSelection* selection READ selection CONSTANT)
    Q_PROPERTY(tarnova::GeneralSettingsModel* general READ general CONSTANT)
    Q_PROPERTY(tarnova::GeneralPreferences* generalPreferences READ generalPreferences CONSTANT)
    Q_PROPERTY(tarnova::HomebrewStatusModel* homebrew READ homebrew CONSTANT)
    Q_PROPERTY(tarnova::PrivacySettingsModel* privacy READ privacy CONSTANT)
    Q_PROPERTY(tarnova::AppearanceSettingsModel* appearance READ appearance CONSTANT)
    Q_PROPERTY(tarnova::UpdaterService* updater READ updater CONSTANT)
    Q_PROPERTY(tarnova::AboutSettingsModel* about READ about CONSTANT)
    // Why a change made here cannot be saved, while it cannot.
    Q_PROPERTY(tarnova::SettingsSaveNotice* saveNotice READ saveNotice CONSTANT)
    // Whether the window is on screen; the window reports it. A closed window
    // is only hidden, so its panes would otherwise keep what they last showed.
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)
public:
    SettingsWindowModel(SettingsSelection& selection, UpdaterService& updater, LocalHomebrewService& localHomebrew,
                        UserDefaults& defaults, SettingsWindowOptions options = {}, QObject* parent = nullptr);

    SettingsSelection* selection() const { return &selection_; }
    GeneralSettingsModel* general() const { return general_; }
    GeneralPreferences* generalPreferences() const { return generalPreferences_; }
    HomebrewStatusModel* homebrew() const { return homebrew_; }
    PrivacySettingsModel* privacy() const { return privacy_; }
    AppearanceSettingsModel* appearance() const { return appearance_; }
    UpdaterService* updater() const { return &updater_; }
    AboutSettingsModel* about() const { return about_; }
    SettingsSaveNotice* saveNotice() const { return saveNotice_; }
    bool windowVisible() const { return windowVisible_; }
    // A pane comes on screen when the window is shown on its tab or its tab
    // is chosen in the shown window: it then reads what is stored and what
    // the system holds, dropping edits that were never applied. Only the
    // pane on screen counts as shown.
    void setWindowVisible(bool visible);

Q_SIGNALS:
    void windowVisibleChanged();

private:
    void updatePaneOnScreen();

    SettingsSelection& selection_;
    UpdaterService& updater_;
    GeneralSettingsModel* general_;
    GeneralPreferences* generalPreferences_;
    HomebrewStatusModel* homebrew_;
    PrivacySettingsModel* privacy_;
    AppearanceSettingsModel* appearance_;
    AboutSettingsModel* about_;
    SettingsSaveNotice* saveNotice_;
    bool windowVisible_ = false;
    std::optional<SettingsSection> paneOnScreen_;
};

} // namespace tarnova
