#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

namespace tarnova {

// What one update check found.
struct UpToDate {
    // The newest released version; the running one is the same or newer.
    QString latestVersion;
    bool operator==(const UpToDate&) const = default;
};

struct UpdateAvailable {
    QString version;
    QUrl downloadPage;
    bool operator==(const UpdateAvailable&) const = default;
};

// No release feed is configured, so no request was made.
struct NoReleaseFeed {
    bool operator==(const NoReleaseFeed&) const = default;
};

enum class UpdateCheckFailure {
    // The configured address is neither HTTPS nor HTTP to this machine.
    feedAddressNotAllowed,
    // No answer: no connection, a broken transfer or the time limit.
    unreachable,
    // An answer with a status outside 200 to 299.
    httpStatus,
    // An answer that is not a release document.
    malformedFeed,
    // The running program's own version does not read as a version number.
    unknownCurrentVersion,
};

struct UpdateCheckFailed {
    UpdateCheckFailure reason = UpdateCheckFailure::unreachable;
    // With httpStatus: the status the feed answered with.
    int httpStatus = 0;
    bool operator==(const UpdateCheckFailed&) const = default;
};

using UpdateCheckOutcome = std::variant<UpToDate, UpdateAvailable, NoReleaseFeed, UpdateCheckFailed>;

// The outcome as one sentence for the user, from the localisation table.
QString statusText(const UpdateCheckOutcome& outcome);

class SoftwareUpdater;

// What the updater asks of its owner, on the GUI thread.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    // An update is staged to be installed when the program quits; true takes
    // the installation over (installNow would install at once).
    virtual bool updaterWillInstallUpdateOnQuit(SoftwareUpdater& updater, const UpdateAvailable& update,
                                                const std::function<void()>& installNow) = 0;
    // Around every modal alert the updater shows.
    virtual void updaterWillShowModalAlert() = 0;
    virtual void updaterDidShowModalAlert() = 0;
};

// The software-update machinery: an updater that checks a release feed in
// the background and on request. It does nothing until started. State
// changes are signalled on the GUI thread, as they happen.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setDelegate(SoftwareUpdaterDelegate* delegate) { delegate_ = delegate; }
    SoftwareUpdaterDelegate* delegate() const { return delegate_; }

    virtual void startUpdater() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool automatically) = 0;
    // A check that tells the user only when it finds something.
    virtual void checkForUpdatesInBackground() = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;
    // Whether a check or an update is under way.
    virtual bool sessionInProgress() const = 0;
    // Whether a check may start now.
    virtual bool canCheckForUpdates() const = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    virtual std::optional<UpdateCheckOutcome> lastCheckOutcome() const = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void lastUpdateCheckDateChanged();
    void automaticallyChecksForUpdatesChanged();
    void lastCheckOutcomeChanged();
    // A newer release was found and its page handed to the browser.
    void updateFound(const QString& version, const QUrl& downloadPage);

private:
    SoftwareUpdaterDelegate* delegate_ = nullptr;
};

} // namespace tarnova
