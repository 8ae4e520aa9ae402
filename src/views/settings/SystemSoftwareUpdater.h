#pragma once

#include "support/ResponseLimits.h"
#include "views/design/WebPageOpening.h"
#include "views/settings/SoftwareUpdater.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>

class QNetworkReply;

namespace tarnova {

// The settings of the live updater that are not user defaults.
struct SoftwareUpdateOptions {
    // The running program's version; empty means applicationVersionText().
    QString currentVersion;
    // How long a request may go without receiving anything.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    // How often automatic checks run after the first.
    std::chrono::milliseconds checkInterval = std::chrono::hours(24);
    // The clock of the last-check date; empty means the current time.
    std::function<QDateTime()> clock;
    // A release document is a few kilobytes; the whole request ends within a minute.
    ResponseLimits responseLimits{1024 * 1024, std::chrono::seconds(60)};
};

// This program's version: the application's own when it names one, else the build's.
QString applicationVersionText();

// The updater of a system without an update framework. A check reads the
// project's release feed (the user default "updateFeedURL"; while it is
// unset no request is made) and compares its version with the running one.
// A newer release is announced through updateFound and its download page is
// handed to the browser: on every check the user asked for, and once per
// version for background checks. It never downloads or replaces the program,
// so nothing is ever staged for installation on quit.
class SystemSoftwareUpdater final : public SoftwareUpdater {
    Q_OBJECT
public:
    // User-default keys.
    static inline const QString feedURLKey = QStringLiteral("updateFeedURL");
    static inline const QString automaticChecksKey = QStringLiteral("automaticallyChecksForUpdates");
    static inline const QString lastCheckDateKey = QStringLiteral("lastUpdateCheckDate");
    static inline const QString announcedVersionKey = QStringLiteral("announcedUpdateVersion");

    explicit SystemSoftwareUpdater(std::unique_ptr<WebPageOpening> opener = {}, SoftwareUpdateOptions options = {},
                                   QObject* parent = nullptr);
    ~SystemSoftwareUpdater() override;

    void startUpdater() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool automatically) override;
    void checkForUpdatesInBackground() override;
    void checkForUpdates() override;
    bool sessionInProgress() const override { return checking_; }
    bool canCheckForUpdates() const override { return canCheck_; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return lastCheckDate_; }
    std::optional<UpdateCheckOutcome> lastCheckOutcome() const override { return lastOutcome_; }

    // Whether automatic checks are scheduled (started, and switched on).
    bool isScheduled() const { return schedule_.isActive(); }

private:
    void beginCheck(bool userInitiated);
    QCoro::Task<> runCheck(bool userInitiated);
    QCoro::Task<UpdateCheckOutcome> requestLatestRelease(QUrl feed, std::shared_ptr<bool> alive);
    void finishCheck(const UpdateCheckOutcome& outcome, bool requested, bool userInitiated);
    void announce(const UpdateAvailable& update, bool userInitiated);
    void setCanCheck(bool value);
    void updateSchedule();

    std::unique_ptr<WebPageOpening> opener_;
    SoftwareUpdateOptions options_;
    QNetworkAccessManager network_;
    QTimer schedule_;
    QPointer<QNetworkReply> pendingReply_;
    // Cleared first thing on destruction, so a check resumed by the abort of
    // its request touches nothing of this object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool started_ = false;
    bool checking_ = false;
    bool canCheck_ = false;
    std::optional<QDateTime> lastCheckDate_;
    std::optional<UpdateCheckOutcome> lastOutcome_;
};

} // namespace tarnova
