/*
 * Turns catalogue, install-count and service data into the lists the window shows, and tells
 * observers when to read them again. A setter stores its value and marks a bit inside a
 * ChangeBatch; when the outermost batch ends, flushNotifications emits the property signals and
 * then compares projection keys to find which lists moved. Reads go the other way: each memoised
 * projection builds a key from revisions and page state, and computes only when its cache lacks
 * that key. The catalogue revision ties the two paths together, so code that replaces casks or
 * counts must raise it, or the caches keep serving old lists.
 */
#include "CaskCatalogViewModel.h"

#include "CatalogTextFormats.h"

#include <utility>

namespace tarnova {

namespace {

// These strings name stored user choices; renaming one makes the constructor miss the choice saved
// under the old name.
const QString analyticsPeriodKey = QStringLiteral("analyticsPeriod");
const QString recentlyAddedWindowKey = QStringLiteral("recentlyAddedWindow");

// Tells computeFiltered when to supply name ranks. The installed order gets them too, so a further
// sort that reads nameRanks has to be added here.
bool sortsByName(SortOption option)
{
    return option == SortOption::nameAZ || option == SortOption::nameZA || option == SortOption::recentlyInstalled;
}

} // namespace

bool isShownInCatalogue(const Cask& cask)
{
    // The "@" counts anywhere in the token, "font-" only at its start: "firefox@beta" and
    // "font-inter" are dropped, while "my-font-tool" stays.
    return !cask.deprecated && !cask.disabled && !cask.token.contains(QLatin1Char('@'))
        && !cask.token.startsWith(QLatin1String("font-"));
}

QList<Cask> catalogueFilter(QList<Cask> casks)
{
    // The list is taken by value, so a caller that passes a copy keeps its own list whole, and one
    // that moves its list in avoids copying the elements.
    casks.removeIf([](const Cask& cask) { return !isShownInCatalogue(cask); });
    return casks;
}

// Pages with a fixed order come first; elsewhere popularity and the two name orders carry over,
// and other sorts fall back to mostPopular. Leaving Recently Added with newest therefore gives
// mostPopular. The result depends only on the last sort: nameZA becomes nameAZ on Updates, and the
// next ordinary page then keeps nameAZ.
SortOption sortOptionForPage(const SidebarSelection& page, SortOption current)
{
    if (page == SidebarSelection::discover(DiscoverItem::recentlyAdded))
        return SortOption::newest;
    if (page == SidebarSelection::library(LibraryItem::installed))
        return SortOption::recentlyInstalled;
    if (page == SidebarSelection::library(LibraryItem::updates) || page == SidebarSelection::library(LibraryItem::adopt))
        return SortOption::nameAZ;
    const bool kept = current == SortOption::mostPopular || current == SortOption::nameAZ || current == SortOption::nameZA;
    return kept ? current : SortOption::mostPopular;
}

// ---- Change reporting ----------------------------------------------------------------

// One bit per observable property, in declaration order.
enum CaskCatalogViewModel::Notification : quint32 {
    // Each value is a single bit, so that several changes fit into pendingNotifications_ and one
    // repeated within a batch is reported once.
    casksNote = 1u << 0,
    isLoadingNote = 1u << 1,
    errorMessageNote = 1u << 2,
    analyticsByPeriodNote = 1u << 3,
    analyticsPeriodNote = 1u << 4,
    analyticsRequestIDNote = 1u << 5,
    catalogRevisionNote = 1u << 6,
    searchTextNote = 1u << 7,
    appliedSearchTextNote = 1u << 8,
    revealedCountNote = 1u << 9,
    sortOptionNote = 1u << 10,
    selectedSidebarNote = 1u << 11,
    recentlyAddedWindowNote = 1u << 12,
    lastLoadedAtNote = 1u << 13,
    lastSyncedAtNote = 1u << 14,
    // The bound of the loop over bits 0 to 14, not a bit itself. A new property needs the next
    // bit, a raised count and a case in emitNotification; without the raised count its bit is
    // cleared but never emitted.
    notificationCount = 15,
};

// Holds observers back until the outermost change, reactions included, is done.
class CaskCatalogViewModel::ChangeBatch {
public:
    // Batches nest: a setter that calls other setters holds the depth above zero, so the inner
    // ones end without reporting. Create it as a local before the first change, since its end is
    // what triggers the report.
    explicit ChangeBatch(CaskCatalogViewModel& model) : model_(model) { ++model_.batchDepth_; }
    ~ChangeBatch()
    {
        if (--model_.batchDepth_ == 0)
            model_.flushNotifications();
    }
    // A copy would lower the depth a second time without having raised it, and observers would
    // hear of a half-made change.
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    CaskCatalogViewModel& model_;
};

// The keys of every projection as last reported to observers.
struct CaskCatalogViewModel::ProjectionKeys {
    // The library key is part of this one, so a library change also counts as a change of the
    // filtered list.
    FilteredCatalogCacheKey filtered;
    // Kept apart from the filtered key because revealing more casks changes only how much of the
    // same list is shown.
    int revealedCount = 0;
    BrowseCatalogCacheKey browse;
    CategoryPresentationCacheKey presentations;
    std::pair<qint64, AnalyticsPeriod> downloadCounts;
    std::pair<qint64, qint64> adoptIgnored;

    // The flush loop ends on this comparison. A new projection needs a field here, its value in
    // projectionKeys and its own check in flushNotifications.
    bool operator==(const ProjectionKeys&) const = default;
};

template <typename T>
void CaskCatalogViewModel::assign(T& field, const T& value, Notification notification)
{
    // Compared before the store, as afterwards the two would be equal. The value is stored in
    // either case.
    const bool changed = !(field == value);
    field = value;
    // Comes after the store because outside a batch note reports at once, and observers must then
    // read the new value.
    if (changed)
        note(notification);
}

void CaskCatalogViewModel::note(Notification notification)
{
    // The bit stays set even if a later step of the batch restores the former value, so observers
    // may hear of a property that reads as before.
    pendingNotifications_ |= notification;
    if (batchDepth_ == 0)
        flushNotifications();
}

CaskCatalogViewModel::ProjectionKeys CaskCatalogViewModel::projectionKeys() const
{
    // The values are matched to the fields by position, so both orders must change together.
    return {filteredCacheKey(),
            revealedCount_,
            browseCacheKey(),
            categoryPresentationCacheKey(),
            {catalogRevision_, countsPeriod()},
            {catalogRevision_, adoptIgnoredRevision_}};
}

// A service's change has no bit of its own; the flush finds it by comparing keys. Within a batch
// nothing needs doing, because the flush at its end makes the same comparison.
void CaskCatalogViewModel::projectionInputsMoved()
{
    if (batchDepth_ == 0)
        flushNotifications();
}

void CaskCatalogViewModel::flushNotifications()
{
    // Changes that observers make while hearing of these join this round.
    ++batchDepth_;
    for (;;) {
        // Cleared before the signals go out, so a bit set by an observer survives for the next
        // pass of the loop.
        const quint32 pending = std::exchange(pendingNotifications_, 0);
        for (quint32 bit = 0; bit < notificationCount; ++bit)
            if (pending & (1u << bit))
                emitNotification(Notification(1u << bit));

        // Read after the property signals, so that changes made by their observers are already in
        // the keys compared below.
        ProjectionKeys keys = projectionKeys();
        // The new keys are recorded before the projection signals. If an observer then moves an
        // input, the keys differ again at the end of the pass and another pass reports it.
        const ProjectionKeys previous = std::exchange(*notifiedKeys_, keys);
        if (keys.filtered.library != previous.filtered.library)
            Q_EMIT librarySnapshotChanged();
        if (keys.filtered != previous.filtered)
            Q_EMIT filteredCasksChanged();
        // The shown part depends on both the list and the count, so either one moving is enough.
        if (keys.filtered != previous.filtered || keys.revealedCount != previous.revealedCount)
            Q_EMIT revealedCasksChanged();
        if (keys.browse != previous.browse)
            Q_EMIT browseSectionsChanged();
        if (keys.presentations != previous.presentations)
            Q_EMIT categoryPresentationsChanged();
        // The key holds the period the page shows, not the selected one. Opening Top Charts
        // signals here only if the selected period is not the year.
        if (keys.downloadCounts != previous.downloadCounts)
            Q_EMIT downloadCountsChanged();
        if (keys.adoptIgnored != previous.adoptIgnored)
            Q_EMIT adoptIgnoredCasksChanged();
        // Stops once a pass leaves nothing unreported. Observers therefore have to settle: one
        // that makes a new change on every signal would keep this loop running.
        if (pendingNotifications_ == 0 && *notifiedKeys_ == projectionKeys())
            break;
    }
    --batchDepth_;
}

void CaskCatalogViewModel::emitNotification(Notification notification)
{
    switch (notification) {
    case casksNote: Q_EMIT casksChanged(); return;
    case isLoadingNote: Q_EMIT isLoadingChanged(); return;
    case errorMessageNote: Q_EMIT errorMessageChanged(); return;
    case analyticsByPeriodNote: Q_EMIT analyticsByPeriodChanged(); return;
    case analyticsPeriodNote: Q_EMIT analyticsPeriodChanged(); return;
    case analyticsRequestIDNote: Q_EMIT analyticsRequestIDChanged(); return;
    case catalogRevisionNote: Q_EMIT catalogRevisionChanged(); return;
    case searchTextNote: Q_EMIT searchTextChanged(); return;
    case appliedSearchTextNote: Q_EMIT appliedSearchTextChanged(); return;
    case revealedCountNote: Q_EMIT revealedCountChanged(); return;
    case sortOptionNote: Q_EMIT sortOptionChanged(); return;
    case selectedSidebarNote: Q_EMIT selectedSidebarChanged(); return;
    case recentlyAddedWindowNote: Q_EMIT recentlyAddedWindowChanged(); return;
    case lastLoadedAtNote: Q_EMIT lastLoadedAtChanged(); return;
    case lastSyncedAtNote: Q_EMIT lastSyncedAtChanged(); return;
    // Not a notification; the case only completes the switch over the enumerators.
    case notificationCount: return;
    }
}

// ---- Construction ------------------------------------------------------------------------

CaskCatalogViewModel::CaskCatalogViewModel(std::shared_ptr<BrewAPIClientProtocol> apiClient,
                                           CategoryService& categoryService, RecentlyAddedService& recentlyAdded,
                                           LocalHomebrewService& localHomebrew, UserDefaults& defaults,
                                           CaskCatalogViewModelDependencies dependencies, QObject* parent)
    : QObject(parent),
      apiClient_(apiClient ? std::move(apiClient) : std::make_shared<BrewAPIClient>()),
      categoryService_(categoryService),
      recentlyAdded_(recentlyAdded),
      localHomebrew_(localHomebrew),
      defaults_(defaults),
      clock_(dependencies.clock ? std::move(dependencies.clock) : [] { return QDateTime::currentDateTimeUtc(); }),
      searchDebounceTimer_(dependencies.searchDebounceTimer ? std::move(dependencies.searchDebounceTimer)
                                                            : std::make_shared<SystemSearchDebounceTimer>())
{
    // Must precede the setters below: their batches end in a flush, which dereferences these keys.
    notifiedKeys_ = std::make_unique<ProjectionKeys>(projectionKeys());

    // A missing or unrecognised value leaves the year selected. The plain assignment is used
    // because setAnalyticsPeriod would write the value just read back to the defaults.
    if (const std::optional<QString> stored = defaults_.stringValue(analyticsPeriodKey))
        if (const std::optional<AnalyticsPeriod> period = analyticsPeriodFromRaw(*stored))
            assignAnalyticsPeriod(*period);
    // A missing value is tried as 0; when the conversion yields no window, the initial days30
    // stays.
    if (const std::optional<RecentlyAddedWindow> window
        = recentlyAddedWindowFromRaw(defaults_.integerValue(recentlyAddedWindowKey).value_or(0)))
        setRecentlyAddedWindow(*window);

    connect(&localHomebrew_, &LocalHomebrewService::catalogStateRevisionChanged, this,
            &CaskCatalogViewModel::projectionInputsMoved);
    // The ignore list is tracked by a counter kept here, which has to rise before the flush or the
    // keys would compare equal and adoptIgnoredCasksChanged would not fire.
    connect(&localHomebrew_, &LocalHomebrewService::adoptIgnoredDatesChanged, this, [this] {
        ++adoptIgnoredRevision_;
        projectionInputsMoved();
    });
    connect(&categoryService_, &CategoryService::catalogStateRevisionChanged, this,
            &CaskCatalogViewModel::projectionInputsMoved);
    connect(&recentlyAdded_, &RecentlyAddedService::catalogStateRevisionChanged, this,
            &CaskCatalogViewModel::projectionInputsMoved);
}

CaskCatalogViewModel::~CaskCatalogViewModel()
{
    awaits_.end();
    // A pending wait must not call into a model that is gone.
    searchDebounceTimer_->cancel();
}

// ---- Setters and reactions -----------------------------------------------------------------

void CaskCatalogViewModel::raiseCatalogRevision()
{
    // The caches compare this number instead of whole lists of casks. Callers hold a batch, so the
    // revision is reported together with the change that raised it.
    ++catalogRevision_;
    note(catalogRevisionNote);
}

void CaskCatalogViewModel::setCasks(QList<Cask> casks)
{
    ChangeBatch batch(*this);
    // A list that shares the held one's casks is equal without a look at them.
    const bool changed = !casks.isSharedWith(casks_) && casks != casks_;
    casks_ = std::move(casks);
    if (changed)
        note(casksNote);
    // Raised for an equal list too, which makes the projections recompute on their next read even
    // though casksChanged stays silent.
    raiseCatalogRevision();
}

// With counts the revision rises twice, for example from 4 to 6, yet observers hear of it once and
// no list is computed for revision 5. Without counts the ones already held stay in place.
void CaskCatalogViewModel::holdFetchedCatalogue(QList<Cask> casks, const std::optional<InstallCounts>& counts)
{
    ChangeBatch batch(*this);
    setCasks(std::move(casks));
    setLastSyncedAt(clock_());
    if (counts)
        storeInstallCounts(AnalyticsPeriod::days365, *counts);
}

void CaskCatalogViewModel::setIsLoading(bool isLoading)
{
    ChangeBatch batch(*this);
    assign(isLoading_, isLoading, isLoadingNote);
}

void CaskCatalogViewModel::setErrorMessage(const std::optional<QString>& errorMessage)
{
    ChangeBatch batch(*this);
    assign(errorMessage_, errorMessage, errorMessageNote);
}

void CaskCatalogViewModel::setAnalyticsByPeriod(const AnalyticsByPeriod& analyticsByPeriod)
{
    ChangeBatch batch(*this);
    assign(analyticsByPeriod_, analyticsByPeriod, analyticsByPeriodNote);
    raiseCatalogRevision();
}

void CaskCatalogViewModel::storeInstallCounts(AnalyticsPeriod period, const InstallCounts& counts)
{
    ChangeBatch batch(*this);
    // Looking the entry up tells a period without counts from one holding an empty table, so a
    // first empty table is still reported as a change.
    auto held = analyticsByPeriod_.find(period);
    if (held == analyticsByPeriod_.end()) {
        analyticsByPeriod_.insert(period, counts);
        note(analyticsByPeriodNote);
    } else if (*held != counts) {
        *held = counts;
        note(analyticsByPeriodNote);
    } else {
        *held = counts;
    }
    raiseCatalogRevision();
}

void CaskCatalogViewModel::assignAnalyticsPeriod(AnalyticsPeriod period)
{
    ChangeBatch batch(*this);
    assign(analyticsPeriod_, period, analyticsPeriodNote);
}

void CaskCatalogViewModel::setAnalyticsRequestID(const QUuid& identifier)
{
    ChangeBatch batch(*this);
    assign(analyticsRequestID_, identifier, analyticsRequestIDNote);
}

void CaskCatalogViewModel::setSearchText(const QString& text)
{
    ChangeBatch batch(*this);
    assign(searchText_, text, searchTextNote);
    applySearchText();
}

// The debounce: every assignment restarts the wait; the text applied is the
// one held when the wait ends.
void CaskCatalogViewModel::applySearchText()
{
    searchDebounceTimer_->cancel();
    // An empty text or an interval of zero or less skips the wait. At 200 ms, typing "fi" and 150
    // ms later "fir" applies only "fir", 200 ms after the second assignment.
    if (!searchText_.isEmpty() && searchDebounceInterval_ > std::chrono::milliseconds::zero()) {
        searchDebounceTimer_->start(searchDebounceInterval_, [this] { setAppliedSearchText(searchText_); });
        return;
    }
    setAppliedSearchText(searchText_);
}

void CaskCatalogViewModel::setAppliedSearchText(const QString& text)
{
    ChangeBatch batch(*this);
    // An equal text leaves the revealed count alone, so typing a letter and deleting it within the
    // wait does not shorten the list. It is still stored, since a null and an empty QString
    // compare equal.
    if (appliedSearchText_ == text) {
        appliedSearchText_ = text;
        return;
    }
    appliedSearchText_ = text;
    note(appliedSearchTextNote);
    resetRevealedCount();
}

void CaskCatalogViewModel::resetRevealedCount()
{
    // Back to the first 200 casks, because a count reached by scrolling belongs to the previous
    // list.
    if (revealedCount_ != revealStep)
        setRevealedCount(revealStep);
}

void CaskCatalogViewModel::setRevealedCount(int count)
{
    ChangeBatch batch(*this);
    assign(revealedCount_, count, revealedCountNote);
}

void CaskCatalogViewModel::setSortOption(SortOption option)
{
    ChangeBatch batch(*this);
    // Choosing the sort already in use keeps the casks revealed so far.
    if (sortOption_ == option)
        return;
    sortOption_ = option;
    note(sortOptionNote);
    resetRevealedCount();
}

void CaskCatalogViewModel::setSelectedSidebar(const SidebarSelection& page)
{
    ChangeBatch batch(*this);
    // Selecting the current page again keeps its search, sort and revealed casks.
    if (selectedSidebar_ == page) {
        selectedSidebar_ = page;
        return;
    }
    selectedSidebar_ = page;
    note(selectedSidebarNote);
    // An empty text skips the debounce, so the search is gone before the batch ends and the new
    // page is not first reported with the old filter.
    setSearchText(QString());
    // Needed on its own: the search and sort setters reset the count only when their value
    // changes, and a page change may alter neither.
    resetRevealedCount();
    setSortOption(sortOptionForPage(page, sortOption_));
}

void CaskCatalogViewModel::setRecentlyAddedWindow(RecentlyAddedWindow window)
{
    ChangeBatch batch(*this);
    assign(recentlyAddedWindow_, window, recentlyAddedWindowNote);
}

void CaskCatalogViewModel::setLastLoadedAt(const OptionalDateTime& date)
{
    ChangeBatch batch(*this);
    assign(lastLoadedAt_, date, lastLoadedAtNote);
}

void CaskCatalogViewModel::setLastSyncedAt(const OptionalDateTime& date)
{
    ChangeBatch batch(*this);
    assign(lastSyncedAt_, date, lastSyncedAtNote);
}

// ---- Install counts ------------------------------------------------------------------------

void CaskCatalogViewModel::setAnalyticsPeriod(AnalyticsPeriod period)
{
    // Observers hear of the period before it is written to the defaults. The write happens even
    // when the period is unchanged.
    assignAnalyticsPeriod(period);
    defaults_.setValue(analyticsPeriodKey, rawValue(period));
}

AnalyticsPeriod CaskCatalogViewModel::countsPeriod() const
{
    return selectedSidebar_ == SidebarSelection::discover(DiscoverItem::topCharts) ? analyticsPeriod_
                                                                                   : AnalyticsPeriod::days365;
}

InstallCounts CaskCatalogViewModel::downloadCounts() const
{
    // A period without counts gives an empty table here, the same as one whose table is empty.
    return analyticsByPeriod_.value(countsPeriod());
}

std::optional<QString> CaskCatalogViewModel::downloadCountText(const QString& token) const
{
    // Looks into the held table in place, as downloadCounts would return a whole table for the
    // sake of one token.
    const auto counts = analyticsByPeriod_.constFind(countsPeriod());
    if (counts == analyticsByPeriod_.cend())
        return std::nullopt;
    const qint64 count = counts->value(token, 0);
    if (count < 1)
        return std::nullopt;
    return compactCountText(count);
}

// ---- Projections -----------------------------------------------------------------------------

CatalogLibraryCacheKey CaskCatalogViewModel::libraryCacheKey() const
{
    // Any of the three revisions moving makes a new key, and the cache holds one snapshot, so the
    // former one is replaced.
    return {catalogRevision_, localHomebrew_.catalogStateRevision(), categoryService_.catalogStateRevision()};
}

CatalogLibrarySnapshot CaskCatalogViewModel::librarySnapshot(const CatalogLibraryCacheKey& key) const
{
    return libraryCache_.value(key, [this] {
        ++computations_.library;
        const QHash<QString, CaskLocalState> localStates = localHomebrew_.localStates(casks_);
        const QList<QString> ignored = localHomebrew_.adoptIgnoredDates().keys();
        return makeCatalogLibrarySnapshot(casks_, localStates, categoryService_.tokenMappings(),
                                          QSet<QString>(ignored.cbegin(), ignored.cend()));
    });
}

CaskLocalState CaskCatalogViewModel::localState(const Cask& cask) const
{
    // The local snapshot has to outlive the iterator found in it.
    const CatalogLibrarySnapshot snapshot = librarySnapshot(libraryCacheKey());
    const auto found = snapshot.localStates.constFind(cask.token);
    if (found != snapshot.localStates.cend())
        return *found;
    return localHomebrew_.localStateResolver().resolve(cask);
}

QList<Cask> CaskCatalogViewModel::adoptIgnoredCasks() const
{
    // The namespace is spelled out because the bare name would find this member function, which
    // takes no arguments. The result is not memoised: each call builds the list again.
    return tarnova::adoptIgnoredCasks(casks_, localHomebrew_.adoptIgnoredDates());
}

FilteredCatalogCacheKey CaskCatalogViewModel::filteredCacheKey() const
{
    // Whatever computeFiltered reads must be covered by a value here, or a cached list would
    // outlive its inputs. The selected period is included as it stands, so changing it makes a new
    // key on every page.
    return {libraryCacheKey(),   recentlyAdded_.catalogStateRevision(), analyticsPeriod_, recentlyAddedWindow_,
            selectedSidebar_,    appliedSearchText_,                    sortOption_};
}

FilteredCasks CaskCatalogViewModel::filtered() const
{
    const FilteredCatalogCacheKey key = filteredCacheKey();
    // Each list keeps the catalogue and library it was computed from alive;
    // those made before the catalogue, the local states, the categories or
    // the recent additions last moved are never asked for again.
    filteredCache_.removeIf([&key](const FilteredCatalogCacheKey& held) {
        return held.library != key.library || held.recentlyAddedRevision != key.recentlyAddedRevision;
    });
    // Up to 16 lists stay while the revisions hold, so going back to an earlier page, search or
    // sort can reuse its list.
    return filteredCache_.value(key, [this] {
        ++computations_.filtered;
        return computeFiltered();
    });
}

QList<Cask> CaskCatalogViewModel::filteredCasks() const
{
    return filtered().toList();
}

qsizetype CaskCatalogViewModel::filteredCount() const
{
    // Asks the memoised result for its size, without the copy of every cask that filteredCasks
    // makes.
    return filtered().size();
}

QList<Cask> CaskCatalogViewModel::revealedCasks() const
{
    return filtered().first(revealedCount_);
}

FilteredCasks CaskCatalogViewModel::computeFiltered() const
{
    // The input is gathered in full before filtered() runs; the costlier parts are filled in only
    // for the pages and sorts that read them.
    CatalogFilteredProjectionInput input;
    input.casks = casks_;
    input.library = librarySnapshot(libraryCacheKey());
    input.selectedSidebar = selectedSidebar_;
    input.searchText = appliedSearchText_;
    input.sortOption = sortOption_;
    input.downloadCounts = downloadCounts();
    input.recentTokens = recentlyAdded_.recentTokens(rawValue(recentlyAddedWindow_));
    input.addedDates = recentlyAdded_.addedDates();
    // Only Recently Added asks, and the answer walks the whole catalogue.
    if (input.selectedSidebar == SidebarSelection::discover(DiscoverItem::recentlyAdded))
        input.undatedAreRecent = undatedCasksAreRecent(
            casks_, input.addedDates, recentlyAdded_.generatedWithin(rawValue(recentlyAddedWindow_)));
    // Only the installed order reads the installation dates.
    if (input.sortOption == SortOption::recentlyInstalled) {
        input.installedDates = installedDatesByToken(localHomebrew_.installationSnapshot().installedCasks);
        // The column follows catalogue positions, so its key pairs the catalogue revision with the
        // local one: either moving would leave dates beside the wrong casks or out of date.
        input.installedDateColumn = installedDateColumnCache_.value(
            {catalogRevision_, localHomebrew_.catalogStateRevision()},
            [&] { return makeInstalledDateColumn(casks_, input.installedDates); });
    }
    // Featured gets the counts whatever the sort is.
    if (input.sortOption == SortOption::mostPopular
        || input.selectedSidebar == SidebarSelection::discover(DiscoverItem::featured)) {
        // The cache has two places, so moving between Top Charts with another period and the pages
        // that show the year keeps both columns.
        input.downloadCountColumn = countColumnCache_.value(
            {catalogRevision_, countsPeriod()}, [&] { return makeInstallCountColumn(casks_, input.downloadCounts); });
    }
    // Both directions share one column, and turning the order round does not build it again.
    if (input.sortOption == SortOption::newest || input.sortOption == SortOption::oldest) {
        input.addedDateColumn = addedDateColumnCache_.value(
            {catalogRevision_, recentlyAdded_.catalogStateRevision()},
            [&] { return makeAddedDateColumn(casks_, input.addedDates); });
    }
    if (!input.searchText.isEmpty()) {
        // The keys depend on the catalogue, not on the text, so each further letter typed searches
        // the same keys.
        input.searchKeys = searchKeysCache_.value(catalogRevision_, [this] {
            ++computations_.searchKeys;
            return makeCatalogSearchKeys(casks_);
        });
    }
    if (sortsByName(input.sortOption)) {
        // One ranking serves every sort that sortsByName accepts, and lasts until the catalogue
        // revision moves.
        input.nameRanks = nameRankCache_.value(catalogRevision_, [this] {
            ++computations_.nameRanks;
            return makeCatalogNameRanks(casks_);
        });
    }
    return input.filtered();
}

BrowseCatalogCacheKey CaskCatalogViewModel::browseCacheKey() const
{
    // Page, search, sort and selected period are left out because the sections read none of them;
    // changing those keeps the cached sections.
    return {catalogRevision_, categoryService_.catalogStateRevision(), recentlyAdded_.catalogStateRevision(),
            recentlyAddedWindow_};
}

QList<BrowseSection> CaskCatalogViewModel::browseSections() const
{
    return browseCache_.value(browseCacheKey(), [this] {
        ++computations_.browse;
        return computeBrowseSections();
    });
}

QList<BrowseSection> CaskCatalogViewModel::computeBrowseSections() const
{
    QList<BrowseCategory> categories;
    for (const SortedCategory& category : categoryService_.sortedCategories())
        categories.append({category.id, categoryDisplayName(category.id, categoryService_.categoryDefinitions())});
    const qint64 days = rawValue(recentlyAddedWindow_);
    const AddedDates& addedDates = recentlyAdded_.addedDates();
    // The year's counts are taken directly rather than through countsPeriod, which would make the
    // sections depend on the open page, something their key does not record.
    return makeBrowseSections(casks_, analyticsByPeriod_.value(AnalyticsPeriod::days365),
                              categoryService_.tokenMappings(), categories, recentlyAdded_.recentTokens(days),
                              addedDates,
                              undatedCasksAreRecent(casks_, addedDates, recentlyAdded_.generatedWithin(days)),
                              browseSectionLimit);
}

CategoryPresentationCacheKey CaskCatalogViewModel::categoryPresentationCacheKey() const
{
    // Local states are not part of the key, so an installation alone does not rebuild the
    // presentations.
    return {catalogRevision_, categoryService_.catalogStateRevision()};
}

CategoryPresentations CaskCatalogViewModel::categoryPresentationsByToken() const
{
    return categoryPresentationCache_.value(categoryPresentationCacheKey(), [this] {
        ++computations_.categoryPresentations;
        return makeCategoryPresentations(casks_, categoryService_);
    });
}

std::optional<CaskCategoryPresentation> CaskCatalogViewModel::categoryPresentation(const Cask& cask) const
{
    const CategoryPresentations presentations = categoryPresentationsByToken();
    const auto found = presentations.constFind(cask.token);
    if (found != presentations.cend())
        return *found;
    // Reached for a token outside the held catalogue; this result is made anew on each call and
    // does not enter the cache.
    return makeCaskCategoryPresentation(cask.token, categoryService_.tokenMappings(),
                                        categoryService_.categoryDefinitions());
}

} // namespace tarnova
