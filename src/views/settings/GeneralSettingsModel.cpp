/*
 * Keeps two states for a settings pane, launch at login and the App Management permission, and
 * turns the permission status into a symbol, a text and two flags. The login-item registry is read
 * synchronously, while the permission is measured by a coroutine that stores its answer later.
 * Both are read again when the pane comes into view, and the permission also when the application
 * becomes active with the pane shown. Setters emit only on a real change.
 */
#include "GeneralSettingsModel.h"

#include "support/CrashReporter.h"
#include "support/Localizable.h"
#include "support/SystemWording.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace tarnova {

using AppManagementPermission::Status;

AppManagementStatusPresentation appManagementStatusPresentation(Status status, bool systemHasPermission)
{
    // Whatever a probe answers here, there is no permission for it to be about.
    if (!systemHasPermission)
        return {QStringLiteral("minus.circle"), localized(QStringLiteral("settings.appManagement.status.linux")), false,
                false};
    // There is no default case, so a compiler can warn when a new status is not handled here. Only
    // the granted status hides the settings button.
    switch (status) {
    case Status::granted:
        return {QStringLiteral("checkmark.circle.fill"), localized(QStringLiteral("Granted")), true, false};
    case Status::denied:
        return {QStringLiteral("xmark.circle.fill"), localized(QStringLiteral("Not Granted")), false, true};
    case Status::unknown:
        return {QStringLiteral("questionmark.circle"), localized(QStringLiteral("Unknown")), false, true};
    }
    Q_UNREACHABLE();
}

QString appManagementDescription(bool systemHasPermission)
{
    return systemHasPermission ? localized(MACOS_TEXT("settings.appManagement.description"))
                                 : localized(QStringLiteral("settings.appManagement.unavailable"));
}

GeneralSettingsModel::GeneralSettingsModel(std::unique_ptr<LoginItemManaging> loginItemManager,
                                           std::unique_ptr<AppManagementPermissionProviding> permissionProvider,
                                           std::unique_ptr<ApplicationActivationNotifying> activation,
                                           QObject* parent)
    : QObject(parent),
      loginItemManager_(loginItemManager ? std::move(loginItemManager) : std::make_unique<SystemLoginItemManager>()),
      permissionProvider_(permissionProvider ? std::move(permissionProvider)
                                             : std::make_unique<SystemAppManagementPermissionProvider>()),
      activation_(activation ? std::move(activation) : std::make_unique<SystemApplicationActivationNotifier>())
{
    launchAtLogin_ = loginItemManager_->isEnabled();
    // Someone who granted the permission in the system's settings sees it on coming back.
    connect(activation_.get(), &ApplicationActivationNotifying::applicationDidBecomeActive, this, [this] {
        // While the pane is hidden the probe can be skipped, because setShown measures again when
        // the pane returns.
        if (shown_)
            refreshAppManagement();
    });
}

GeneralSettingsModel::~GeneralSettingsModel() = default;

AppManagementStatusPresentation GeneralSettingsModel::appManagementPresentation() const
{
    return appManagementStatusPresentation(appManagement_, systemHasAppManagementSettings());
}

QString GeneralSettingsModel::appManagementSettingsTitle() const
{
    return localized(MACOS_TEXT("Open System Settings"));
}

void GeneralSettingsModel::setLaunchAtLogin(bool enabled)
{
    // A refusal arrives as an exception and is only reported. The read after the block runs either
    // way, so a refused request to switch on leaves the value false.
    try {
        loginItemManager_->setEnabled(enabled);
    } catch (const Error& error) {
        captureReportableError(error, {});
    }
    setLaunchAtLoginValue(loginItemManager_->isEnabled());
}

void GeneralSettingsModel::setLaunchAtLoginValue(bool value)
{
    if (launchAtLogin_ == value)
        return;
    launchAtLogin_ = value;
    emit launchAtLoginChanged();
}

QCoro::Task<> GeneralSettingsModel::refreshAppManagement()
{
    // The provider runs its probe off the GUI thread; the model may be gone
    // by the time it answers.
    QPointer<GeneralSettingsModel> self(this);
    const Status status = co_await permissionProvider_->currentStatus();
    // The self test must come first, since appManagement_ belongs to a model that may have been
    // destroyed during the wait. An unchanged status emits nothing.
    if (!self || appManagement_ == status)
        co_return;
    appManagement_ = status;
    emit appManagementChanged();
}

void GeneralSettingsModel::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    emit shownChanged();
    // Hiding the pane only records the flag; the reads below are for coming into view.
    if (!shown_)
        return;
    // The registry may have changed while the pane was away (another tool, or the user's desktop settings).
    setLaunchAtLoginValue(loginItemManager_->isEnabled());
    // The task is not awaited: it starts at once and announces its result through
    // appManagementChanged.
    refreshAppManagement();
}

void GeneralSettingsModel::openAppManagementSettings()
{
    // Also returns while the status is granted, because that presentation offers no button either.
    if (!offersAppManagementSettings())
        return;
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles")));
}

} // namespace tarnova
