#pragma once

#include "views/settings/SoftwareUpdater.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnova {

// The trailing control of the Updates pane: the "Check Now" button, enabled
// or not, or the progress indicator of a check the user started.
enum class UpdateCheckControl { checkNow, checkNowDisabled, checking };

QString rawValue(UpdateCheckControl control);
UpdateCheckControl updateCheckControl(bool canCheckForUpdates, bool isCheckingForUpdates);
// "Last checked: " and the date in the locale's abbreviated date and short time, or "Last checked: Never".
QString lastUpdateCheckText(const std::optional<QDateTime>& lastCheck, const QLocale& locale = QLocale(),
                            const QTimeZone& timeZone = QTimeZone::systemTimeZone());

// The application's bridge to its updater: starts it once, republishes its
// state for the views, offers the guarded check of the menu and the Updates
// pane, follows an update staged for installation on quit with one check,
// and pauses app-hang tracking while the updater shows a modal alert. Lives
// on the GUI thread for the life of the application.
class UpdaterService : public QObject, private SoftwareUpdaterDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY isCheckingForUpdatesChanged)
    // Invalid while no check has ever run.
    Q_PROPERTY(QDateTime lastUpdateCheckDate READ lastUpdateCheckDateValue NOTIFY lastUpdateCheckDateChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    // What the last check found, for the Updates pane; empty before any check.
    Q_PROPERTY(QString lastCheckStatusText READ lastCheckStatusText NOTIFY lastCheckOutcomeChanged)
    // The newer release the last check found: empty and invalid when none.
    Q_PROPERTY(QString availableUpdateVersion READ availableUpdateVersion NOTIFY lastCheckOutcomeChanged)
    Q_PROPERTY(QUrl availableUpdatePage READ availableUpdatePage NOTIFY lastCheckOutcomeChanged)
    Q_PROPERTY(QString lastUpdateCheckText READ lastUpdateCheckText NOTIFY lastUpdateCheckDateChanged)
    // The raw value of the Updates pane's UpdateCheckControl.
    Q_PROPERTY(QString checkControl READ checkControlRawValue NOTIFY checkControlChanged)
public:
    // Takes the updater over without starting it; the live one by default.
    explicit UpdaterService(std::unique_ptr<SoftwareUpdater> updater = {}, QObject* parent = nullptr);
    ~UpdaterService() override;

    SoftwareUpdater& controller() const { return *controller_; }

    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    bool isCheckingForUpdates() const { return isCheckingForUpdates_; }
    std::optional<QDateTime> lastUpdateCheckDate() const { return lastUpdateCheckDate_; }
    QDateTime lastUpdateCheckDateValue() const { return lastUpdateCheckDate_.value_or(QDateTime()); }
    // Forwarded to the updater, which keeps the setting.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool automatically);
    std::optional<UpdateCheckOutcome> lastCheckOutcome() const { return lastCheckOutcome_; }
    QString lastCheckStatusText() const;
    QString availableUpdateVersion() const;
    QUrl availableUpdatePage() const;
    QString lastUpdateCheckText() const { return tarnova::lastUpdateCheckText(lastUpdateCheckDate_); }
    UpdateCheckControl checkControl() const { return updateCheckControl(canCheckForUpdates_, isCheckingForUpdates_); }
    QString checkControlRawValue() const { return rawValue(checkControl()); }

    // Starts the updater; only the first call has an effect.
    Q_INVOKABLE void start();
    // A check the user asked for, when one may start now.
    Q_INVOKABLE void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void isCheckingForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void automaticallyChecksForUpdatesChanged();
    void lastCheckOutcomeChanged();
    void updateFound(const QString& version, const QUrl& downloadPage);
    void checkControlChanged();

private:
    void handleCanCheckChange(bool value);
    void setCanCheckForUpdates(bool value);
    void setCheckingForUpdates(bool value);
    void setLastUpdateCheckDate(const std::optional<QDateTime>& date);
    void setLastCheckOutcome(const std::optional<UpdateCheckOutcome>& outcome);

    bool updaterWillInstallUpdateOnQuit(SoftwareUpdater& updater, const UpdateAvailable& update,
                                        const std::function<void()>& installNow) override;
    void updaterWillShowModalAlert() override;
    void updaterDidShowModalAlert() override;

    std::unique_ptr<SoftwareUpdater> controller_;
    bool canCheckForUpdates_ = false;
    bool isCheckingForUpdates_ = false;
    std::optional<QDateTime> lastUpdateCheckDate_;
    std::optional<UpdateCheckOutcome> lastCheckOutcome_;
    // An update was staged for installation on quit; the next chance to check follows it up.
    bool stagedUpdatePending_ = false;
    bool started_ = false;
};

} // namespace tarnova
