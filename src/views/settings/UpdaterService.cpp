/*
 * Mirrors an updater's state into change-notified copies that QML can bind to, and passes user
 * requests back to it. The constructor copies the current values and then follows the updater's
 * signals; start() sets the updater going and, with automatic checks on, asks for a first
 * background check. The end of a check is recognised in handleCanCheckChange, when checking
 * becomes possible again: that clears the progress state and runs the check owed to a staged
 * update.
 */
#include "UpdaterService.h"

#include "catalog_model/CatalogTextFormats.h"
#include "views/settings/SystemSoftwareUpdater.h"

#include "support/CrashReporter.h"
#include "support/Localizable.h"

namespace tarnova {

QString rawValue(UpdateCheckControl control)
{
    switch (control) {
    case UpdateCheckControl::checkNow:
        return QStringLiteral("checkNow");
    case UpdateCheckControl::checkNowDisabled:
        return QStringLiteral("checkNowDisabled");
    case UpdateCheckControl::checking:
        return QStringLiteral("checking");
    }
    // Reached only by a value outside the enumeration, which is undefined behaviour; a new
    // enumerator needs its own case above.
    Q_UNREACHABLE();
}

UpdateCheckControl updateCheckControl(bool canCheckForUpdates, bool isCheckingForUpdates)
{
    // Progress wins over availability: (false, true), the state during a user's check, gives
    // checking rather than checkNowDisabled.
    if (isCheckingForUpdates)
        return UpdateCheckControl::checking;
    return canCheckForUpdates ? UpdateCheckControl::checkNow : UpdateCheckControl::checkNowDisabled;
}

QString lastUpdateCheckText(const std::optional<QDateTime>& lastCheck, const QLocale& locale,
                            const QTimeZone& timeZone)
{
    if (!lastCheck)
        return localized(QStringLiteral("Last checked: Never"));
    return LocalizedStringResource::withArguments(QStringLiteral("Last checked: %@"),
                                                  {abbreviatedDateTimeText(*lastCheck, locale, timeZone)})
        .toString();
}

UpdaterService::UpdaterService(std::unique_ptr<SoftwareUpdater> updater, QObject* parent)
    : QObject(parent), controller_(updater ? std::move(updater) : std::make_unique<SystemSoftwareUpdater>())
{
    controller_->setDelegate(this);
    // The current values first, then every change as the updater makes it.
    handleCanCheckChange(controller_->canCheckForUpdates());
    setLastUpdateCheckDate(controller_->lastUpdateCheckDate());
    setLastCheckOutcome(controller_->lastCheckOutcome());
    connect(controller_.get(), &SoftwareUpdater::canCheckForUpdatesChanged, this,
            &UpdaterService::handleCanCheckChange);
    connect(controller_.get(), &SoftwareUpdater::lastUpdateCheckDateChanged, this,
            [this] { setLastUpdateCheckDate(controller_->lastUpdateCheckDate()); });
    connect(controller_.get(), &SoftwareUpdater::lastCheckOutcomeChanged, this,
            [this] { setLastCheckOutcome(controller_->lastCheckOutcome()); });
    connect(controller_.get(), &SoftwareUpdater::automaticallyChecksForUpdatesChanged, this,
            &UpdaterService::automaticallyChecksForUpdatesChanged);
    connect(controller_.get(), &SoftwareUpdater::updateFound, this, &UpdaterService::updateFound);
}

UpdaterService::~UpdaterService()
{
    // Detached while this object is still whole, since controller_ is destroyed only after this
    // body and must not call a delegate that is going away.
    controller_->setDelegate(nullptr);
}

bool UpdaterService::automaticallyChecksForUpdates() const
{
    return controller_->automaticallyChecksForUpdates();
}

void UpdaterService::setAutomaticallyChecksForUpdates(bool automatically)
{
    controller_->setAutomaticallyChecksForUpdates(automatically);
}

QString UpdaterService::lastCheckStatusText() const
{
    return lastCheckOutcome_ ? statusText(*lastCheckOutcome_) : QString();
}

QString UpdaterService::availableUpdateVersion() const
{
    const auto* update = lastCheckOutcome_ ? std::get_if<UpdateAvailable>(&*lastCheckOutcome_) : nullptr;
    return update ? update->version : QString();
}

QUrl UpdaterService::availableUpdatePage() const
{
    const auto* update = lastCheckOutcome_ ? std::get_if<UpdateAvailable>(&*lastCheckOutcome_) : nullptr;
    return update ? update->downloadPage : QUrl();
}

void UpdaterService::start()
{
    if (started_)
        return;
    started_ = true;
    controller_->startUpdater();
    // SystemSoftwareUpdater's timer waits a full interval before its first check, so the one at
    // launch is asked for here, after startUpdater, as earlier checks are dropped.
    if (controller_->automaticallyChecksForUpdates())
        controller_->checkForUpdatesInBackground();
}

void UpdaterService::checkForUpdates()
{
    if (!canCheckForUpdates_)
        return;
    // With an update already under way the updater shows that one instead
    // of running a check, so there is nothing to wait for here.
    setCheckingForUpdates(!controller_->sessionInProgress());
    // Called after the progress flag is set, because a check without a feed finishes inside this
    // call: handleCanCheckChange then clears the flag, which would stay set if raised afterwards.
    controller_->checkForUpdates();
}

void UpdaterService::handleCanCheckChange(bool value)
{
    setCanCheckForUpdates(value);
    if (!value)
        return;
    setCheckingForUpdates(false);
    if (stagedUpdatePending_) {
        // Cleared first, because the check below may finish at once and re-enter this method with
        // true; a flag still set would start check after check without end.
        stagedUpdatePending_ = false;
        controller_->checkForUpdates();
    }
}

void UpdaterService::setCanCheckForUpdates(bool value)
{
    if (canCheckForUpdates_ == value)
        return;
    // Taken before the change so that only a visible difference is signalled: when
    // canCheckForUpdates_ falls during a user's check, the control stays checking and
    // checkControlChanged is not emitted.
    const UpdateCheckControl control = checkControl();
    canCheckForUpdates_ = value;
    emit canCheckForUpdatesChanged();
    if (checkControl() != control)
        emit checkControlChanged();
}

void UpdaterService::setCheckingForUpdates(bool value)
{
    if (isCheckingForUpdates_ == value)
        return;
    const UpdateCheckControl control = checkControl();
    isCheckingForUpdates_ = value;
    emit isCheckingForUpdatesChanged();
    if (checkControl() != control)
        emit checkControlChanged();
}

void UpdaterService::setLastUpdateCheckDate(const std::optional<QDateTime>& date)
{
    if (lastUpdateCheckDate_ == date)
        return;
    lastUpdateCheckDate_ = date;
    emit lastUpdateCheckDateChanged();
}

void UpdaterService::setLastCheckOutcome(const std::optional<UpdateCheckOutcome>& outcome)
{
    if (lastCheckOutcome_ == outcome)
        return;
    lastCheckOutcome_ = outcome;
    emit lastCheckOutcomeChanged();
}

// Only leaves a note; handleCanCheckChange uses it up, so several updates staged before then lead
// to a single check.
bool UpdaterService::updaterWillInstallUpdateOnQuit(SoftwareUpdater& updater, const UpdateAvailable&,
                                                    const std::function<void()>&)
{
    // The staged update installs on quit as the updater plans; a check once
    // checking is possible again shows the user that it is waiting.
    if (updater.automaticallyChecksForUpdates())
        stagedUpdatePending_ = true;
    return false;
}

void UpdaterService::updaterWillShowModalAlert()
{
    // The pause lasts until updaterDidShowModalAlert ends it, so the two calls must come in pairs.
    beginModalAppHangPause();
}

void UpdaterService::updaterDidShowModalAlert()
{
    endModalAppHangPause();
}

} // namespace tarnova
