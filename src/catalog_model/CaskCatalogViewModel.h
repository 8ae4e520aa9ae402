#pragma once

#include "CatalogFilteredProjection.h"
#include "CatalogLibrarySnapshot.h"
#include "CatalogProjectionCache.h"
#include "InstallCounts.h"
#include "SearchDebounceTimer.h"

#include "catalog/BrewAPIClient.h"
#include "catalog/Cask.h"
#include "catalog/CategoryService.h"
#include "catalog/RecentlyAddedService.h"
#include "operations/LocalHomebrewService.h"
#include "support/AwaitScope.h"
#include "support/BoundedMemoizedValues.h"
#include "support/CatalogVocabulary.h"
#include "support/SidebarSelection.h"
#include "support/UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

using OptionalDateTime = std::optional<QDateTime>;

// Whether a cask belongs in the catalogue the window shows: not deprecated,
// not disabled, not a versioned variant ("@") and not a font ("font-").
bool isShownInCatalogue(const Cask& cask);
// The casks that belong, in their order; the list is thinned where it lies.
QList<Cask> catalogueFilter(QList<Cask> casks);

// The sort a page opens with, given the sort in use before.
SortOption sortOptionForPage(const SidebarSelection& page, SortOption current);

// What a failed catalogue request means to a user, in plain words with what
// to do next; the error's own description is the detail beside it.
QString catalogueFailureHeadline(const Error& error);

// What the view model takes from its surroundings besides its services.
struct CaskCatalogViewModelDependencies {
    // The time of a load and the age a refresh judges; none: the system clock.
    std::function<QDateTime()> clock;
    // The wait before a search is applied; none: a timer on the event loop.
    std::shared_ptr<SearchDebounceTimer> searchDebounceTimer;
};

// How often each projection has been computed: bookkeeping, not observed.
struct CatalogProjectionComputations {
    int library = 0;
    int filtered = 0;
    int browse = 0;
    int searchKeys = 0;
    int nameRanks = 0;
    int categoryPresentations = 0;

    bool operator==(const CatalogProjectionComputations&) const = default;
};

// The model behind the main window: the catalogue with its install counts,
// the page, search, sort and paging state, and every list the window shows,
// each computed on first request and memoised under the revisions it reads.
// GUI thread only; one instance lives as long as the process.
//
// Observers hear of changes once a whole change has settled: a page change
// that also clears the search and picks a sort is reported after all three,
// so no observer sees the new page with the old sort. Each projection has a
// signal that fires when its inputs moved, so a binding or a list model that
// reads it is told when to read again; reading computes only on a cache miss.
class CaskCatalogViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<tarnova::Cask> casks READ casks NOTIFY casksChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(tarnova::AnalyticsByPeriod analyticsByPeriod READ analyticsByPeriod NOTIFY analyticsByPeriodChanged)
    Q_PROPERTY(tarnova::AnalyticsPeriod analyticsPeriod READ analyticsPeriod NOTIFY analyticsPeriodChanged)
    Q_PROPERTY(QUuid analyticsRequestID READ analyticsRequestID NOTIFY analyticsRequestIDChanged)
    Q_PROPERTY(qint64 catalogRevision READ catalogRevision NOTIFY catalogRevisionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString appliedSearchText READ appliedSearchText NOTIFY appliedSearchTextChanged)
    Q_PROPERTY(int revealedCount READ revealedCount WRITE setRevealedCount NOTIFY revealedCountChanged)
    Q_PROPERTY(tarnova::SortOption sortOption READ sortOption WRITE setSortOption NOTIFY sortOptionChanged)
    Q_PROPERTY(tarnova::SidebarSelection selectedSidebar READ selectedSidebar WRITE setSelectedSidebar
                   NOTIFY selectedSidebarChanged)
    Q_PROPERTY(tarnova::RecentlyAddedWindow recentlyAddedWindow READ recentlyAddedWindow WRITE setRecentlyAddedWindow
                   NOTIFY recentlyAddedWindowChanged)
    Q_PROPERTY(tarnova::OptionalDateTime lastLoadedAt READ lastLoadedAt NOTIFY lastLoadedAtChanged)
    Q_PROPERTY(tarnova::OptionalDateTime lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)

    // Projections.
    Q_PROPERTY(tarnova::CatalogLibraryCacheKey libraryCacheKey READ libraryCacheKey NOTIFY librarySnapshotChanged)
    Q_PROPERTY(tarnova::CatalogLibrarySnapshot librarySnapshot READ librarySnapshot NOTIFY librarySnapshotChanged)
    Q_PROPERTY(QList<tarnova::Cask> filteredCasks READ filteredCasks NOTIFY filteredCasksChanged)
    Q_PROPERTY(QList<tarnova::Cask> revealedCasks READ revealedCasks NOTIFY revealedCasksChanged)
    Q_PROPERTY(QList<tarnova::BrowseSection> browseSections READ browseSections NOTIFY browseSectionsChanged)
    Q_PROPERTY(tarnova::CategoryPresentations categoryPresentationsByToken READ categoryPresentationsByToken
                   NOTIFY categoryPresentationsChanged)
    Q_PROPERTY(tarnova::InstallCounts downloadCounts READ downloadCounts NOTIFY downloadCountsChanged)
    Q_PROPERTY(QList<tarnova::Cask> adoptIgnoredCasks READ adoptIgnoredCasks NOTIFY adoptIgnoredCasksChanged)

public:
    static constexpr int revealStep = 200;
    static constexpr std::chrono::milliseconds defaultSearchDebounceInterval{200};

    // Reads "analyticsPeriod" and "recentlyAddedWindow" from `defaults`;
    // loads nothing. Without an API client it makes a BrewAPIClient.
    CaskCatalogViewModel(std::shared_ptr<BrewAPIClientProtocol> apiClient, CategoryService& categoryService,
                         RecentlyAddedService& recentlyAdded, LocalHomebrewService& localHomebrew,
                         UserDefaults& defaults, CaskCatalogViewModelDependencies dependencies = {},
                         QObject* parent = nullptr);
    ~CaskCatalogViewModel() override;

    // --- Observable state -----------------------------------------------------
    // Every setter stores; observers hear only of a real change.

    const QList<Cask>& casks() const { return casks_; }
    // Every assignment, also of an equal list, raises catalogRevision.
    void setCasks(QList<Cask> casks);
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool isLoading);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(const std::optional<QString>& errorMessage);
    // The plain words over errorMessage; changes with it (errorMessageChanged).
    const QString& errorHeadline() const { return errorHeadline_; }
    const AnalyticsByPeriod& analyticsByPeriod() const { return analyticsByPeriod_; }
    // Every assignment raises catalogRevision.
    void setAnalyticsByPeriod(const AnalyticsByPeriod& analyticsByPeriod);
    // Replaces one period's counts; raises catalogRevision.
    void storeInstallCounts(AnalyticsPeriod period, const InstallCounts& counts);
    AnalyticsPeriod analyticsPeriod() const { return analyticsPeriod_; }
    // Changes only the property; setAnalyticsPeriod also remembers the choice.
    void assignAnalyticsPeriod(AnalyticsPeriod period);
    const QUuid& analyticsRequestID() const { return analyticsRequestID_; }
    void setAnalyticsRequestID(const QUuid& identifier);
    qint64 catalogRevision() const { return catalogRevision_; }
    const QString& searchText() const { return searchText_; }
    // Every assignment, also of an equal text, restarts the wait before the
    // text is applied; an empty text is applied at once.
    void setSearchText(const QString& text);
    const QString& appliedSearchText() const { return appliedSearchText_; }
    void setAppliedSearchText(const QString& text);
    int revealedCount() const { return revealedCount_; }
    void setRevealedCount(int count);
    SortOption sortOption() const { return sortOption_; }
    void setSortOption(SortOption option);
    const SidebarSelection& selectedSidebar() const { return selectedSidebar_; }
    // Another page clears the search, reveals the first casks again and picks its sort.
    void setSelectedSidebar(const SidebarSelection& page);
    RecentlyAddedWindow recentlyAddedWindow() const { return recentlyAddedWindow_; }
    // Writes no user default: the caller does.
    void setRecentlyAddedWindow(RecentlyAddedWindow window);
    // The start of the latest load, whether it succeeded or not: the age that reloads a stale catalogue.
    const OptionalDateTime& lastLoadedAt() const { return lastLoadedAt_; }
    void setLastLoadedAt(const OptionalDateTime& date);
    // When a fetched catalogue last arrived: only a load that succeeded counts as a sync.
    const OptionalDateTime& lastSyncedAt() const { return lastSyncedAt_; }
    void setLastSyncedAt(const OptionalDateTime& date);

    std::chrono::milliseconds searchDebounceInterval() const { return searchDebounceInterval_; }
    void setSearchDebounceInterval(std::chrono::milliseconds interval) { searchDebounceInterval_ = interval; }

    // --- Collaborators --------------------------------------------------------

    const std::shared_ptr<BrewAPIClientProtocol>& apiClient() const { return apiClient_; }
    CategoryService& categoryService() const { return categoryService_; }
    RecentlyAddedService& recentlyAdded() const { return recentlyAdded_; }
    LocalHomebrewService& localHomebrew() const { return localHomebrew_; }
    UserDefaults& defaults() const { return defaults_; }

    // --- Loading and install counts -------------------------------------------
    // None of these throws: failures end in the model's state.

    // Records the start, then fetches the catalogue, refreshes the local
    // state, the categories and the recently-added dates at once, and
    // registers the catalogue again when newer category data changed it.
    QCoro::Task<> load();
    // The catalogue with the year's install counts: filtered, enriched,
    // stored and registered; on failure the message shows only while no
    // catalogue is held.
    QCoro::Task<> fetchCatalog();
    // Loads when the last load started at least maxAgeSeconds ago; never before a first load.
    QCoro::Task<> refreshIfStale(double maxAgeSeconds);
    // Makes the period current, after fetching its counts when none are held.
    QCoro::Task<> selectAnalyticsPeriod(AnalyticsPeriod period);
    // Makes the period current and stores it under "analyticsPeriod".
    void setAnalyticsPeriod(AnalyticsPeriod period);
    // The counts of the selected period on Top Charts, of the year elsewhere.
    InstallCounts downloadCounts() const;
    // "12K"; none without a count of at least 1.
    std::optional<QString> downloadCountText(const QString& token) const;

    // --- Projections -----------------------------------------------------------

    CatalogLibraryCacheKey libraryCacheKey() const;
    // The snapshot memoised under the key, computed from the current state on a miss.
    CatalogLibrarySnapshot librarySnapshot(const CatalogLibraryCacheKey& key) const;
    CatalogLibrarySnapshot librarySnapshot() const { return librarySnapshot(libraryCacheKey()); }
    // The snapshot's state for the cask's token, else one resolved on the spot.
    CaskLocalState localState(const Cask& cask) const;
    // The ignored casks of the catalogue, latest choice first.
    QList<Cask> adoptIgnoredCasks() const;

    FilteredCatalogCacheKey filteredCacheKey() const;
    // The current page after the applied search and the sort.
    FilteredCasks filtered() const;
    // Copies of every cask of filtered(); a page shows only its revealed ones.
    QList<Cask> filteredCasks() const;
    qsizetype filteredCount() const;
    // The first revealedCount casks of filteredCasks.
    QList<Cask> revealedCasks() const;
    // The computation behind filtered, without the cache.
    FilteredCasks computeFiltered() const;

    BrowseCatalogCacheKey browseCacheKey() const;
    QList<BrowseSection> browseSections() const;
    QList<BrowseSection> computeBrowseSections() const;

    CategoryPresentationCacheKey categoryPresentationCacheKey() const;
    CategoryPresentations categoryPresentationsByToken() const;
    // The memoised presentation of the cask's token, else one made on the spot.
    std::optional<CaskCategoryPresentation> categoryPresentation(const Cask& cask) const;

    const CatalogProjectionComputations& computations() const { return computations_; }

Q_SIGNALS:
    void casksChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void analyticsByPeriodChanged();
    void analyticsPeriodChanged();
    void analyticsRequestIDChanged();
    void catalogRevisionChanged();
    void searchTextChanged();
    void appliedSearchTextChanged();
    void revealedCountChanged();
    void sortOptionChanged();
    void selectedSidebarChanged();
    void recentlyAddedWindowChanged();
    void lastLoadedAtChanged();
    void lastSyncedAtChanged();

    // The inputs of a projection moved: read it again.
    void librarySnapshotChanged();
    void filteredCasksChanged();
    void revealedCasksChanged();
    void browseSectionsChanged();
    void categoryPresentationsChanged();
    void downloadCountsChanged();
    void adoptIgnoredCasksChanged();

private:
    class ChangeBatch;
    struct ProjectionKeys;
    enum Notification : quint32;

    // A fetched catalogue and the counts that came with it, taken in as one
    // change, so that the lists are made once for both.
    void holdFetchedCatalogue(QList<Cask> casks, const std::optional<InstallCounts>& counts);
    // Lets the event loop turn once, so that a frame or input comes between
    // two long steps on the GUI thread; throws CancellationError once the
    // model is going.
    QCoro::Task<> nextTurnOfTheEventLoop();

    template <typename T>
    void assign(T& field, const T& value, Notification notification);
    void note(Notification notification);
    void raiseCatalogRevision();
    // The period whose counts the current page shows: the selected one on Top Charts, else the year.
    AnalyticsPeriod countsPeriod() const;
    void resetRevealedCount();
    void applySearchText();
    ProjectionKeys projectionKeys() const;
    void projectionInputsMoved();
    void flushNotifications();
    void emitNotification(Notification notification);

    std::shared_ptr<BrewAPIClientProtocol> apiClient_;
    CategoryService& categoryService_;
    RecentlyAddedService& recentlyAdded_;
    LocalHomebrewService& localHomebrew_;
    UserDefaults& defaults_;
    std::function<QDateTime()> clock_;
    std::shared_ptr<SearchDebounceTimer> searchDebounceTimer_;
    // The load's turns of the event loop, ended with the model: a turn the
    // stopped event loop would never give leaves no load suspended for ever.
    AwaitScope awaits_;

    QList<Cask> casks_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QString errorHeadline_;
    AnalyticsByPeriod analyticsByPeriod_;
    AnalyticsPeriod analyticsPeriod_ = AnalyticsPeriod::days365;
    QUuid analyticsRequestID_ = QUuid::createUuid();
    qint64 catalogRevision_ = 0;
    QString searchText_;
    QString appliedSearchText_;
    int revealedCount_ = revealStep;
    std::chrono::milliseconds searchDebounceInterval_ = defaultSearchDebounceInterval;
    SortOption sortOption_ = SortOption::mostPopular;
    SidebarSelection selectedSidebar_ = SidebarSelection::discover(DiscoverItem::browse);
    RecentlyAddedWindow recentlyAddedWindow_ = RecentlyAddedWindow::days30;
    OptionalDateTime lastLoadedAt_;
    OptionalDateTime lastSyncedAt_;

    // Memo caches: not observed; entries are added only by reads.
    mutable BoundedMemoizedValues<CatalogLibraryCacheKey, CatalogLibrarySnapshot> libraryCache_{1};
    mutable BoundedMemoizedValues<FilteredCatalogCacheKey, FilteredCasks> filteredCache_{16};
    mutable BoundedMemoizedValues<BrowseCatalogCacheKey, QList<BrowseSection>> browseCache_{1};
    mutable BoundedMemoizedValues<qint64, CatalogSearchKeys> searchKeysCache_{1};
    mutable BoundedMemoizedValues<qint64, CatalogNameRanks> nameRankCache_{1};
    mutable BoundedMemoizedValues<CategoryPresentationCacheKey, CategoryPresentations> categoryPresentationCache_{1};
    // The counts, added dates and installation dates laid out by catalogue
    // position for the sorts: the year's counts and one other period, and the dates.
    mutable BoundedMemoizedValues<std::pair<qint64, AnalyticsPeriod>, InstallCountColumn> countColumnCache_{2};
    mutable BoundedMemoizedValues<std::pair<qint64, qint64>, AddedDateColumn> addedDateColumnCache_{1};
    mutable BoundedMemoizedValues<std::pair<qint64, qint64>, InstalledDateColumn> installedDateColumnCache_{1};
    mutable CatalogProjectionComputations computations_;

    // Change reporting.
    int batchDepth_ = 0;
    quint32 pendingNotifications_ = 0;
    // Counts the local service's changes of the ignore list.
    qint64 adoptIgnoredRevision_ = 0;
    std::unique_ptr<ProjectionKeys> notifiedKeys_;
};

} // namespace tarnova
