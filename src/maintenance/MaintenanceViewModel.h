#pragma once

#include "DiskCategoryID.h"
#include "DiskUsageScan.h"
#include "HealthCheck.h"
#include "LatestReleaseChecker.h"
#include "MaintenanceProbing.h"
#include "ReleaseFreshness.h"

#include "installed/HomebrewLocator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

class CaskCatalogViewModel;
class LocalHomebrewService;
class UserDefaults;

using DiskBytes = QHash<DiskCategoryID, qint64>;
using DiskCategorySet = QSet<DiskCategoryID>;
using HealthChecks = QList<HealthCheck>;
using CachedInstallers = QList<CachedInstaller>;
using OptionalDateTimeValue = std::optional<QDateTime>;
using OptionalCount = std::optional<qint64>;
using OptionalPath = std::optional<QString>;

// The health card's header line: checking, never checked, advisories to
// review, or all clear.
QString healthSummaryText(bool doctorRunning, const OptionalCount& advisoryCount);
// What the clean-ups could free: the measured cache, old versions, orphans
// and icon cache (never the applications); none while none is measured.
OptionalCount reclaimableBytes(const DiskBytes& diskBytes);
// Up to three parts joined by " · ": advisories to review (or all clear),
// the space to reclaim when above 0, and when the checks last ran relative
// to `now`; none without any part.
OptionalPath statusSummaryLine(const OptionalCount& advisoryCount, const OptionalCount& reclaimableBytes,
                               const OptionalDateTimeValue& lastChecked, const QDateTime& now);

// What the maintenance model is made with besides the application's
// services; every empty member is the live one.
struct MaintenanceViewModelDependencies {
    // Asks for the tag of a repository's latest release (owner, repository);
    // none: this program's own checker against the GitHub REST API.
    using LatestReleaseTag = std::function<QCoro::Task<std::optional<QString>>(QString, QString)>;

    // None: a SystemMaintenanceProbe on the process-wide turn.
    std::shared_ptr<MaintenanceProbing> probe;
    LatestReleaseTag latestReleaseTag;
    // The account publishing the category metadata; none asks nothing of it.
    std::function<std::optional<QString>()> metadataAccount = [] { return ReleaseSources::metadataAccount(); };
    // Homebrew's download cache and the icon cache; none: the standard ones.
    std::optional<MaintenanceFolders> folders;
    // How the developer-tools check asks; by default what this platform needs.
    DeveloperToolsQuery developerTools = DeveloperToolsQuery::forThisPlatform();
    // None: the standard rules.
    std::shared_ptr<const HomebrewLocationResolving> locationResolver;
    // The time of a health-check run and the age the release check judges.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
};

// The model behind the maintenance page: health checks, the Homebrew update,
// the catalogue re-sync, the freshness of Homebrew and of the category
// metadata against their latest releases, and disk usage by category with
// clean-up. Tools run and folders are read only through the probe, so that
// every `brew` run waits for the global turn cask operations take too.
// GUI thread only; one instance lives as long as the process. Its operations
// never throw and guard themselves against running twice.
class MaintenanceViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool doctorRunning READ doctorRunning NOTIFY doctorRunningChanged)
    Q_PROPERTY(tarnova::HealthChecks checks READ checks NOTIFY checksChanged)
    Q_PROPERTY(tarnova::OptionalDateTimeValue lastChecked READ lastChecked NOTIFY lastCheckedChanged)
    Q_PROPERTY(tarnova::OptionalCount advisoryCount READ advisoryCount NOTIFY advisoryCountChanged)
    Q_PROPERTY(bool advisoriesExpanded READ advisoriesExpanded WRITE setAdvisoriesExpanded
                   NOTIFY advisoriesExpandedChanged)
    Q_PROPERTY(TaskState homebrewState READ homebrewState NOTIFY homebrewStateChanged)
    Q_PROPERTY(bool homebrewFailed READ homebrewFailed NOTIFY homebrewFailedChanged)
    Q_PROPERTY(TaskState syncState READ syncState NOTIFY syncStateChanged)
    Q_PROPERTY(tarnova::Freshness brewFreshness READ brewFreshness NOTIFY brewFreshnessChanged)
    Q_PROPERTY(tarnova::Freshness collectionFreshness READ collectionFreshness NOTIFY collectionFreshnessChanged)
    Q_PROPERTY(bool diskScanning READ diskScanning NOTIFY diskScanningChanged)
    Q_PROPERTY(bool hasDiskSnapshot READ hasDiskSnapshot NOTIFY hasDiskSnapshotChanged)
    Q_PROPERTY(tarnova::DiskBytes diskBytes READ diskBytes NOTIFY diskBytesChanged)
    Q_PROPERTY(tarnova::MaintenanceViewModel::RowStates rowStates READ rowStates NOTIFY rowStatesChanged)
    Q_PROPERTY(tarnova::DiskCategorySet failedRows READ failedRows NOTIFY failedRowsChanged)
    Q_PROPERTY(tarnova::DiskCategorySet timedOutRows READ timedOutRows NOTIFY failedRowsChanged)
    Q_PROPERTY(tarnova::DiskCategorySet refusedRows READ refusedRows NOTIFY failedRowsChanged)
    Q_PROPERTY(QStringList orphanFormulae READ orphanFormulae NOTIFY orphanFormulaeChanged)
    Q_PROPERTY(tarnova::CachedInstallers cachedInstallers READ cachedInstallers NOTIFY cachedInstallersChanged)
    Q_PROPERTY(tarnova::CacheLeftovers cacheLeftovers READ cacheLeftovers NOTIFY cacheLeftoversChanged)
    Q_PROPERTY(tarnova::DiskCategorySet expandedRows READ expandedRows WRITE setExpandedRows
                   NOTIFY expandedRowsChanged)

    // Summaries.
    Q_PROPERTY(QString healthSummaryText READ healthSummaryText NOTIFY healthSummaryTextChanged)
    Q_PROPERTY(tarnova::OptionalPath statusSummaryLine READ statusSummaryLine NOTIFY statusSummaryLineChanged)
    // The same line for QML, which reads no optional: empty when there is nothing to say.
    Q_PROPERTY(QString statusSummaryText READ statusSummaryText NOTIFY statusSummaryLineChanged)
    Q_PROPERTY(tarnova::OptionalCount reclaimableBytes READ reclaimableBytes NOTIFY diskBytesChanged)
    Q_PROPERTY(tarnova::OptionalPath homebrewPrefixPath READ homebrewPrefixPath NOTIFY homebrewPrefixPathChanged)
    // What the Homebrew card says of `brew`.
    Q_PROPERTY(tarnova::OptionalPath shownBrewVersion READ shownBrewVersion NOTIFY shownBrewVersionChanged)
    Q_PROPERTY(bool checkingBrew READ checkingBrew NOTIFY shownBrewVersionChanged)
    // The casks Homebrew manages, which the page counts.
    Q_PROPERTY(qint64 managedCaskCount READ managedCaskCount NOTIFY managedCaskCountChanged)

public:
    enum class TaskState { idle, running, done };
    Q_ENUM(TaskState)
    using RowStates = QHash<DiskCategoryID, TaskState>;
    // Empties the icon cache.
    using ClearImageCache = std::function<QCoro::Task<>()>;

    // The operation store's token of the Homebrew update this model starts.
    static inline const QString homebrewUpdateToken = QStringLiteral("tarnova-homebrew");

    // User-default keys of the health checks (the freshness keys are ReleaseFreshnessKeys).
    static inline const QString lastCheckedKey = QStringLiteral("maintenanceLastChecked");
    static inline const QString advisoryCountKey = QStringLiteral("maintenanceAdvisoryCount");

    // Reads when the checks last ran and what they found from `defaults`;
    // runs nothing and measures nothing.
    MaintenanceViewModel(LocalHomebrewService& localHomebrew, CaskCatalogViewModel& catalog,
                         ClearImageCache clearImageCache, UserDefaults& defaults,
                         MaintenanceViewModelDependencies dependencies = {}, QObject* parent = nullptr);
    ~MaintenanceViewModel() override;

    // --- Observable state ----------------------------------------------------

    bool doctorRunning() const { return doctorRunning_; }
    const HealthChecks& checks() const { return checks_; }
    const OptionalDateTimeValue& lastChecked() const { return lastChecked_; }
    // Advisories of the last run; none until a run has ever finished.
    const OptionalCount& advisoryCount() const { return advisoryCount_; }
    bool advisoriesExpanded() const { return advisoriesExpanded_; }
    void setAdvisoriesExpanded(bool expanded);
    TaskState homebrewState() const { return homebrewState_; }
    bool homebrewFailed() const { return homebrewFailed_; }
    TaskState syncState() const { return syncState_; }
    const Freshness& brewFreshness() const { return brewFreshness_; }
    const Freshness& collectionFreshness() const { return collectionFreshness_; }
    bool diskScanning() const { return diskScanning_; }
    bool hasDiskSnapshot() const { return hasDiskSnapshot_; }
    // A category without an entry has not been measured yet.
    const DiskBytes& diskBytes() const { return diskBytes_; }
    // A category without an entry is idle.
    const RowStates& rowStates() const { return rowStates_; }
    TaskState rowState(DiskCategoryID category) const { return rowStates_.value(category, TaskState::idle); }
    // Categories whose latest clean-up failed.
    const DiskCategorySet& failedRows() const { return failedRows_; }
    // Those of them whose clean-up was stopped at its time limit.
    const DiskCategorySet& timedOutRows() const { return timedOutRows_; }
    // Those of them whose folder was refused as no cache of Homebrew's.
    const DiskCategorySet& refusedRows() const { return refusedRows_; }
    const QStringList& orphanFormulae() const { return orphanFormulae_; }
    const CachedInstallers& cachedInstallers() const { return cachedInstallers_; }
    // What the cache's clean-up would leave, as the last scan measured it;
    // after a clean-up, what it left.
    const CacheLeftovers& cacheLeftovers() const { return cacheLeftovers_; }
    const DiskCategorySet& expandedRows() const { return expandedRows_; }
    void setExpandedRows(const DiskCategorySet& rows);
    // Opens a closed row and closes an open one.
    void toggleExpandedRow(DiskCategoryID category);

    // What the model takes for now: the time its summaries count from.
    QDateTime now() const { return clock_(); }

    // --- Summaries -------------------------------------------------------------

    // The health card's header line.
    QString healthSummaryText() const;
    // The page's one-line summary: advisories, reclaimable space, when the
    // checks last ran; none when there is nothing to say.
    OptionalPath statusSummaryLine() const;
    QString statusSummaryText() const { return statusSummaryLine().value_or(QString()); }
    // What the clean-ups could free: the measured cache, old versions,
    // orphans and icon cache; none while none of them is measured.
    OptionalCount reclaimableBytes() const;
    // The prefix of the located `brew`; none without one, or when none can be resolved.
    OptionalPath homebrewPrefixPath() const;
    // The version of `brew` the Homebrew card shows: the service's, or while
    // the service reads it again (after a Homebrew update, say), the last one
    // it read. None only once a finished read found no `brew`, or while a
    // first read runs (then checkingBrew()).
    const OptionalPath& shownBrewVersion() const { return shownBrewVersion_; }
    // No version to show yet, but one is being read: not a missing `brew`.
    bool checkingBrew() const { return checkingBrew_; }
    // The casks of the Caskroom as the last scan found them, left-overs
    // included; an application placed by hand or by another installer is
    // none of Homebrew's, even when a cask of the catalogue claims it.
    qint64 managedCaskCount() const { return managedCaskCount_; }

    // --- Collaborators -----------------------------------------------------------

    LocalHomebrewService& localHomebrew() const { return localHomebrew_; }
    CaskCatalogViewModel& catalog() const { return catalog_; }
    UserDefaults& defaults() const { return defaults_; }
    const std::shared_ptr<MaintenanceProbing>& probe() const { return probe_; }
    const MaintenanceFolders& folders() const { return folders_; }

    // --- Operations ------------------------------------------------------------

    // While set, the program is on its way out once what runs has ended: no
    // measurement, check, update or clean-up starts, and checks cut short
    // by it store nothing. Cleared, everything starts again as asked.
    void setQuitting(bool quitting) { quitting_ = quitting; }

    // Runs `brew update` once per process: nothing while one runs, after one
    // succeeded, or while any cask operation is queued or running.
    QCoro::Task<> updateHomebrew();
    // Reloads the catalogue, then the release freshness; nothing while a sync runs.
    QCoro::Task<> syncCollection();
    // Checks `brew`, the developer tools and `brew doctor`, one after another,
    // and stores what they found; nothing while a run is in progress.
    QCoro::Task<> runHealthChecks();
    // Stores a finished run: the checks, their advisory count and the time.
    void applyHealthCheckResults(const HealthChecks& checks);
    // Asks for the latest releases (at most hourly unless forced) and compares.
    QCoro::Task<> refreshFreshness(bool force);
    // Compares what is installed and loaded with the cached latest tags.
    void recomputeFreshness();
    // Measures every category; nothing while a scan runs.
    QCoro::Task<> scanDisk();
    // Cleans one category, unless it is the applications, running, already
    // cleaned, or (but for the icon cache) a cask operation is active.
    QCoro::Task<> cleanCategory(DiskCategoryID category);
    // All five categories, the largest first.
    QList<DiskCategoryID> categoriesBySize() const;
    // The folders behind a category, for the card to open.
    QStringList folderURLs(DiskCategoryID category) const;

Q_SIGNALS:
    void doctorRunningChanged();
    void checksChanged();
    void lastCheckedChanged();
    void advisoryCountChanged();
    void advisoriesExpandedChanged();
    void homebrewStateChanged();
    void homebrewFailedChanged();
    void syncStateChanged();
    void brewFreshnessChanged();
    void collectionFreshnessChanged();
    void diskScanningChanged();
    void hasDiskSnapshotChanged();
    void diskBytesChanged();
    void rowStatesChanged();
    void failedRowsChanged();
    void orphanFormulaeChanged();
    void cachedInstallersChanged();
    void cacheLeftoversChanged();
    void expandedRowsChanged();
    void healthSummaryTextChanged();
    void statusSummaryLineChanged();
    void homebrewPrefixPathChanged();
    void shownBrewVersionChanged();
    void managedCaskCountChanged();

private:
    template <typename T, typename Signal>
    void assign(T& field, const T& value, Signal changed);
    void followBrewVersion();
    void followInstallations();
    void setDoctorRunning(bool running);
    void setAdvisoryCount(const OptionalCount& count);
    void setLastChecked(const OptionalDateTimeValue& date);
    void setHomebrewState(TaskState state);
    void setHomebrewFailed(bool failed);
    void setSyncState(TaskState state);
    void setDiskScanning(bool scanning);
    // Stores a measurement unless the category was cleaned meanwhile.
    void setDiskBytes(DiskCategoryID category, qint64 bytes);
    void storeCachedInstallers(const CachedInstallers& installers);
    void storeCacheLeftovers(const CacheLeftovers& leftovers);
    void setRowState(DiskCategoryID category, TaskState state);
    // How a clean-up ended; for the download cache, also what it left.
    struct CleanResult {
        MaintenanceCommandOutcome outcome = MaintenanceCommandOutcome::failed;
        std::optional<CacheLeftovers> cacheLeft;
    };
    void applyCleanResult(DiskCategoryID category, const CleanResult& result);
    QCoro::Task<CleanResult> performClean(DiskCategoryID category);
    std::optional<QString> brewExecutable() const;
    std::optional<QString> cellar() const;
    QCoro::Task<std::optional<QString>> askLatestTag(QString owner, QString repository);

    LocalHomebrewService& localHomebrew_;
    CaskCatalogViewModel& catalog_;
    ClearImageCache clearImageCache_;
    UserDefaults& defaults_;
    std::shared_ptr<MaintenanceProbing> probe_;
    MaintenanceViewModelDependencies::LatestReleaseTag latestReleaseTag_;
    std::function<std::optional<QString>()> metadataAccount_;
    MaintenanceFolders folders_;
    DeveloperToolsQuery developerTools_;
    std::shared_ptr<const HomebrewLocationResolving> locationResolver_;
    std::function<QDateTime()> clock_;
    std::unique_ptr<LatestReleaseChecker> releaseChecker_;

    bool doctorRunning_ = false;
    HealthChecks checks_;
    OptionalDateTimeValue lastChecked_;
    OptionalCount advisoryCount_;
    bool advisoriesExpanded_ = false;
    TaskState homebrewState_ = TaskState::idle;
    bool homebrewFailed_ = false;
    TaskState syncState_ = TaskState::idle;
    Freshness brewFreshness_;
    Freshness collectionFreshness_;
    bool diskScanning_ = false;
    bool hasDiskSnapshot_ = false;
    DiskBytes diskBytes_;
    RowStates rowStates_;
    DiskCategorySet failedRows_;
    DiskCategorySet timedOutRows_;
    DiskCategorySet refusedRows_;
    QStringList orphanFormulae_;
    CachedInstallers cachedInstallers_;
    CacheLeftovers cacheLeftovers_;
    DiskCategorySet expandedRows_;
    OptionalPath shownBrewVersion_;
    bool checkingBrew_ = false;
    bool quitting_ = false;
    qint64 managedCaskCount_ = 0;
};

} // namespace tarnova
