#pragma once

#include "views/settings/LoginItemManaging.h"

#include "homebrew/AppManagementPermission.h"
#include "operations/ApplicationActivation.h"
#include "views/design/ExternalOpening.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnova {

// How the General pane shows the App Management status.
struct AppManagementStatusPresentation {
    // The symbol's system name.
    QString symbol;
    // Looked up in the localisation table by its English wording.
    QString text;
    // Shown in green rather than the secondary style.
    bool isPositive = false;
    // Whether "Open System Settings" sits beside the status.
    bool offersSystemSettings = false;

    bool operator==(const AppManagementStatusPresentation&) const = default;
};

// systemHasPermission: whether the system has the permission at all, with a
// settings page to grant it in (macOS only). Where it has none, the status
// says that it does not apply, and the pane offers no button.
AppManagementStatusPresentation appManagementStatusPresentation(AppManagementPermission::Status status,
                                                                bool systemHasPermission);
// The explanation under the status: what the permission is for, or, where
// the system has no such permission, that there is nothing to grant.
QString appManagementDescription(bool systemHasPermission);

// The General pane's model: launch at login as the login-item registry
// reports it, and the last measured App Management permission.
class GeneralSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window's model")
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QString appManagementText READ appManagementText NOTIFY appManagementChanged)
    Q_PROPERTY(QString appManagementSymbol READ appManagementSymbol NOTIFY appManagementChanged)
    Q_PROPERTY(bool appManagementIsPositive READ appManagementIsPositive NOTIFY appManagementChanged)
    Q_PROPERTY(bool offersAppManagementSettings READ offersAppManagementSettings NOTIFY appManagementChanged)
    Q_PROPERTY(QString appManagementDescription READ appManagementDescription CONSTANT)
    // The title of the button that opens the system's App Management
    // settings, which only macOS shows.
    Q_PROPERTY(QString appManagementSettingsTitle READ appManagementSettingsTitle CONSTANT)
    // Whether the General pane is on screen (the settings window's model
    // says): coming into view reads launch at login again and measures the
    // permission, which is measured again each time the application becomes
    // active while the pane is shown.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // Missing collaborators are replaced by the live ones.
    explicit GeneralSettingsModel(std::unique_ptr<LoginItemManaging> loginItemManager = {},
                                  std::unique_ptr<AppManagementPermissionProviding> permissionProvider = {},
                                  std::unique_ptr<ApplicationActivationNotifying> activation = {},
                                  QObject* parent = nullptr);
    ~GeneralSettingsModel() override;

    bool launchAtLogin() const { return launchAtLogin_; }
    AppManagementPermission::Status appManagement() const { return appManagement_; }
    AppManagementStatusPresentation appManagementPresentation() const;
    QString appManagementText() const { return appManagementPresentation().text; }
    QString appManagementSymbol() const { return appManagementPresentation().symbol; }
    bool appManagementIsPositive() const { return appManagementPresentation().isPositive; }
    bool offersAppManagementSettings() const { return appManagementPresentation().offersSystemSettings; }
    QString appManagementDescription() const { return tarnova::appManagementDescription(systemHasAppManagementSettings()); }
    QString appManagementSettingsTitle() const;

    // Asks for the wanted state, reports a refusal, then shows what the
    // registry reads: the toggle follows the registry, not the click.
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);
    // Measures the permission off the GUI thread and stores the result.
    QCoro::Task<> refreshAppManagement();
    bool shown() const { return shown_; }
    void setShown(bool shown);
    // Shows the system's App Management settings; only where they exist.
    Q_INVOKABLE void openAppManagementSettings();

Q_SIGNALS:
    void launchAtLoginChanged();
    void appManagementChanged();
    void shownChanged();

private:
    void setLaunchAtLoginValue(bool value);

    bool launchAtLogin_ = false;
    AppManagementPermission::Status appManagement_ = AppManagementPermission::Status::unknown;
    std::unique_ptr<LoginItemManaging> loginItemManager_;
    std::unique_ptr<AppManagementPermissionProviding> permissionProvider_;
    std::unique_ptr<ApplicationActivationNotifying> activation_;
    bool shown_ = false;
};

} // namespace tarnova
