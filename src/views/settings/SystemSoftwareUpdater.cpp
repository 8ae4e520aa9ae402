/*
 * Runs update checks as coroutines, one at a time, and keeps their results. User and background
 * checks both enter through beginCheck, which refuses them before startUpdater or while checking_
 * is set; runCheck then tests the feed address, requestLatestRelease turns the reply into an
 * outcome, and finishCheck stores it, emits the changes, announces a newer release and frees the
 * updater for the next check. The shared alive_ flag tells a suspended check whether the object
 * still exists.
 */
#include "SystemSoftwareUpdater.h"

#include "installed/VersionComparison.h"
#include "support/DeleteLater.h"
#include "support/UserDefaults.h"
#include "views/settings/ReleaseFeed.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarnova {
namespace {

// The feed address as configured, when one is.
std::optional<QUrl> configuredFeed()
{
    const QString text =
        UserDefaults::standard().stringValue(SystemSoftwareUpdater::feedURLKey).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Malformed text yields an invalid URL rather than nullopt, so it goes on to the address rule
    // instead of counting as no feed.
    return QUrl(text, QUrl::StrictMode);
}

// A feed version of 2.1.0 against a running 2.0.0 gives UpdateAvailable; an equal or older feed
// version gives UpToDate, which carries the feed's version, not the running one.
UpdateCheckOutcome comparedRelease(const ReleaseFeed::LatestRelease& release, const QString& currentVersion)
{
    const std::optional<std::strong_ordering> order = compareVersions(release.version, currentVersion);
    if (!order)
        return UpdateCheckFailed{UpdateCheckFailure::unknownCurrentVersion};
    if (*order == std::strong_ordering::greater)
        return UpdateAvailable{release.version, release.downloadPage};
    return UpToDate{release.version};
}

} // namespace

QString applicationVersionText()
{
    const QString own = QCoreApplication::applicationVersion();
    return own.isEmpty() ? QStringLiteral(TARNOVA_VERSION) : own;
}

SystemSoftwareUpdater::SystemSoftwareUpdater(std::unique_ptr<WebPageOpening> opener, SoftwareUpdateOptions options,
                                             QObject* parent)
    : SoftwareUpdater(parent), opener_(opener ? std::move(opener) : std::make_unique<SystemWebPageOpener>()),
      options_(std::move(options))
{
    if (options_.currentVersion.isEmpty())
        options_.currentVersion = applicationVersionText();
    if (!options_.clock)
        options_.clock = [] { return QDateTime::currentDateTimeUtc(); };
    lastCheckDate_ = UserDefaults::standard().dateValue(lastCheckDateKey);
    schedule_.setInterval(options_.checkInterval);
    connect(&schedule_, &QTimer::timeout, this, &SystemSoftwareUpdater::checkForUpdatesInBackground);
}

SystemSoftwareUpdater::~SystemSoftwareUpdater()
{
    *alive_ = false;
    if (pendingReply_)
        pendingReply_->abort();
}

void SystemSoftwareUpdater::startUpdater()
{
    if (started_)
        return;
    // Set before setCanCheck emits, because a listener may ask for a check at once and beginCheck
    // refuses it while this is false.
    started_ = true;
    setCanCheck(true);
    updateSchedule();
}

bool SystemSoftwareUpdater::automaticallyChecksForUpdates() const
{
    return UserDefaults::standard().boolValue(automaticChecksKey).value_or(true);
}

void SystemSoftwareUpdater::setAutomaticallyChecksForUpdates(bool automatically)
{
    // Compared with the effective value: with nothing stored, passing true writes the default but
    // emits nothing.
    const bool changed = automaticallyChecksForUpdates() != automatically;
    UserDefaults::standard().setValue(automaticChecksKey, automatically);
    updateSchedule();
    if (changed)
        emit automaticallyChecksForUpdatesChanged();
}

void SystemSoftwareUpdater::checkForUpdatesInBackground()
{
    beginCheck(false);
}

void SystemSoftwareUpdater::checkForUpdates()
{
    beginCheck(true);
}

void SystemSoftwareUpdater::beginCheck(bool userInitiated)
{
    if (!started_ || checking_)
        return;
    checking_ = true;
    setCanCheck(false);
    // Runs on by itself; a check without a feed ends before this returns.
    (void)runCheck(userInitiated);
}

QCoro::Task<> SystemSoftwareUpdater::runCheck(bool userInitiated)
{
    const std::optional<QUrl> feed = configuredFeed();
    if (!feed) {
        // Passing false for requested leaves the last-check date alone, since no request went out.
        finishCheck(NoReleaseFeed{}, false, userInitiated);
        co_return;
    }
    if (!ReleaseFeed::isAllowedFeedAddress(*feed)) {
        finishCheck(UpdateCheckFailed{UpdateCheckFailure::feedAddressNotAllowed}, false, userInitiated);
        co_return;
    }
    // The coroutine can outlive the object, so it holds its own share of the flag instead of
    // reading alive_ after the wait.
    const std::shared_ptr<bool> alive = alive_;
    const UpdateCheckOutcome outcome = co_await requestLatestRelease(*feed, alive);
    if (*alive)
        finishCheck(outcome, true, userInitiated);
}

// Parameters are taken by value because the coroutine frame must keep them across the wait.
QCoro::Task<UpdateCheckOutcome> SystemSoftwareUpdater::requestLatestRelease(QUrl feed, std::shared_ptr<bool> alive)
{
    QNetworkRequest request(feed);
    request.setRawHeader("Accept", ReleaseFeed::acceptHeader);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarnova/") + options_.currentVersion);
    request.setTransferTimeout(int(options_.requestTimeout.count()));
    // Each redirect is held to the same rule as the configured address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    ResponseLimiter* limiter = ResponseLimiter::get(network_, request, options_.responseLimits);
    const DeleteLaterPointer<QNetworkReply> reply(limiter->reply());
    pendingReply_ = reply.get();
    bool redirectRefused = false;
    QNetworkReply* pending = reply.get();
    connect(pending, &QNetworkReply::redirected, pending, [pending, feed, &redirectRefused](const QUrl& target) {
        if (ReleaseFeed::isAllowedFeedAddress(feed.resolved(target))) {
            emit pending->redirectAllowed();
        } else {
            // Noted before the abort, which ends the reply with an error that would otherwise be
            // reported as unreachable.
            redirectRefused = true;
            pending->abort();
        }
    });
    co_await pending;
    if (!*alive)
        co_return UpdateCheckFailed{};

    if (redirectRefused)
        co_return UpdateCheckFailed{UpdateCheckFailure::feedAddressNotAllowed};
    switch (limiter->breach()) {
    case ResponseLimitBreach::none:
        break;
    case ResponseLimitBreach::bodyTooLarge:
        co_return UpdateCheckFailed{UpdateCheckFailure::malformedFeed};
    case ResponseLimitBreach::tooLong:
        co_return UpdateCheckFailed{UpdateCheckFailure::unreachable};
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before error() because Qt also sets an error for HTTP failures: a 404 must end as
    // httpStatus with 404, not as unreachable. Without an HTTP response the status is invalid and
    // the error decides.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return UpdateCheckFailed{UpdateCheckFailure::httpStatus, status.toInt()};
    if (reply->error() != QNetworkReply::NoError)
        co_return UpdateCheckFailed{UpdateCheckFailure::unreachable};
    const std::optional<ReleaseFeed::LatestRelease> release = ReleaseFeed::parseLatestRelease(limiter->takeBody());
    if (!release)
        co_return UpdateCheckFailed{UpdateCheckFailure::malformedFeed};
    co_return comparedRelease(*release, options_.currentVersion);
}

void SystemSoftwareUpdater::finishCheck(const UpdateCheckOutcome& outcome, bool requested, bool userInitiated)
{
    // A request that was sent moves the date even when it failed.
    if (requested) {
        const QDateTime now = options_.clock();
        UserDefaults::standard().setValue(lastCheckDateKey, now);
        if (lastCheckDate_ != now) {
            lastCheckDate_ = now;
            emit lastUpdateCheckDateChanged();
        }
    }
    if (lastOutcome_ != outcome) {
        lastOutcome_ = outcome;
        emit lastCheckOutcomeChanged();
    }
    if (const auto* update = std::get_if<UpdateAvailable>(&outcome))
        announce(*update, userInitiated);
    // Cleared before setCanCheck emits, because a listener may start the next check inside that
    // signal and beginCheck would drop it.
    checking_ = false;
    setCanCheck(true);
}

void SystemSoftwareUpdater::announce(const UpdateAvailable& update, bool userInitiated)
{
    UserDefaults& defaults = UserDefaults::standard();
    // A background check must not open the browser at every start while the
    // same release is still the newest.
    if (!userInitiated && defaults.stringValue(announcedVersionKey) == update.version)
        return;
    // One version is remembered, and user checks record it too: after one shows 2.1, background
    // checks stay quiet until the feed names another newer version.
    defaults.setValue(announcedVersionKey, update.version);
    emit updateFound(update.version, update.downloadPage);
    opener_->openWebPage(update.downloadPage);
}

void SystemSoftwareUpdater::setCanCheck(bool value)
{
    if (canCheck_ == value)
        return;
    canCheck_ = value;
    emit canCheckForUpdatesChanged(value);
}

void SystemSoftwareUpdater::updateSchedule()
{
    if (started_ && automaticallyChecksForUpdates()) {
        // Restarting a running timer would push the next check back by a full interval, so an
        // active one is left alone.
        if (!schedule_.isActive())
            schedule_.start();
    } else {
        schedule_.stop();
    }
}

} // namespace tarnova
