/*
 * Stands between the catalogue view model and the main window's bars and pages. Choosing a page, a
 * sort order or a view mode writes to the catalogue or the user defaults, not to members here; the
 * signals connected in the constructor and observeCatalog bring the change back, and the update
 * methods then refill the child models for the lists, the sidebar and the status bar. The
 * constructor creates those models before it connects the handlers that use them. Asynchronous
 * work started here goes through track, which counts it until it ends.
 */
#include "MainWindowModel.h"


#include "catalog/CategoryService.h"
#include "homebrew/CaskOperationStore.h"
#include "support/Analytics.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include <QPointer>

namespace tarnova {

// Copies the input into the catalogue's projection type, lets CaskInfoRow::rows lay out the rows,
// and flattens each for the views: a link becomes its string form, and a row without one keeps an
// empty optional, not an empty string.
QList<CaskInfoRowValue> catalogueInfoRows(const CaskInfoInput& input)
{
    CaskInfoProjectionInput projection;
    projection.cask = input.cask;
    if (input.category)
        projection.category = CaskCategoryPresentation{input.category->mainID, input.category->mainName,
                                                       input.category->subcategoryNames};
    projection.downloadSize = input.downloadSize;
    projection.actionPresentation = input.actionPresentation;
    projection.externalVersion = input.externalVersion;
    projection.installationDates = input.installationDates;
    QList<CaskInfoRowValue> rows;
    for (const CaskInfoRow& row : CaskInfoRow::rows(projection))
        rows.append({row.property, row.value, row.link ? std::optional<QString>(row.link->toString()) : std::nullopt});
    return rows;
}

// Initializers run in the order the members are declared, so storedViewMode() can already read
// catalog_ and defaultViewMode_, which stand before viewMode_ in the class; declaring viewMode_
// above them would read them too early. The body creates the child models, then connects, then
// fills them, as the connected handlers use the models without a null check.
MainWindowModel::MainWindowModel(CaskCatalogViewModel& catalog, ViewMode defaultViewMode,
                                 MainWindowDependencies dependencies, QObject* parent)
    : QObject(parent), catalog_(catalog), defaultViewMode_(defaultViewMode),
      searchSignalTimer_(dependencies.searchSignalTimer ? std::move(dependencies.searchSignalTimer)
                                                        : std::make_shared<SystemSearchDebounceTimer>()),
      activation_(dependencies.activation ? std::move(dependencies.activation)
                                          : std::make_shared<SystemApplicationActivationNotifier>()),
      focusedValues_(dependencies.focusedValues), caskViews_(dependencies.caskViews),
      maintenance_(dependencies.maintenance),
      viewMode_(storedViewMode())
{
    if (caskViews_)
        caskViews_->setInfoRowsBuilder(&catalogueInfoRows);
    const CaskListModel::EntryProvider provider = [this](const Cask& cask) { return listEntry(cask); };
    sidebar_ = new SidebarModel(catalog_.defaults(), [this](const SidebarSelection& page) { selectPage(page); }, this);
    sidebar_->setSelection(page());
    sidebar_->setCategories(catalog_.categoryService().sortedCategories());
    statusBar_ = new StatusBarState(catalog_.localHomebrew().operationStore(), HomebrewGlobalTurn::shared(), this);
    statusBar_->setSaveNotice(dependencies.settingsSaveNotice);
    revealedCasks_ = new CaskListModel(provider, this);
    browseSections_ = new BrowseSectionListModel(provider, this);
    housePickEntries_ = new CaskListModel(provider, this);

    connect(&catalog_.defaults(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == viewModeKey)
            readStoredViewMode();
    });
    connect(activation_.get(), &ApplicationActivationNotifying::applicationDidBecomeActive, this,
            [this] { track(handleActivation()); });
    checkedDateRefresh_ = new RelativeDateRefresh(
        [this] { return maintenance_ ? maintenance_->now() : QDateTime::currentDateTimeUtc(); }, this);
    connect(checkedDateRefresh_, &RelativeDateRefresh::aged, this, &MainWindowModel::utilitySummaryChanged);
    // The first fill calls the update methods directly and not handleSidebarChange, so the page
    // the window starts on sends no page-opened event.
    observeCatalog();
    followCheckedDate();
    updateLayout();
    updateLibrary();
    updateLists();
    updateStatusBar();
}

MainWindowModel::~MainWindowModel()
{
    // The timer is shared and may outlive the window, and its pending callback captures this, so
    // it has to be cancelled here.
    searchSignalTimer_->cancel();
    if (focusedValues_)
        focusedValues_->withdraw(this);
}

// Connects each source of change to the updates it needs. Qt runs direct connections in the order
// they were made, so appliedSearchTextChanged, which appears in two of the loops, refills the
// lists first and then announces pageStateChanged.
void MainWindowModel::observeCatalog()
{
    CaskCatalogViewModel* catalog = &catalog_;
    // selectedPageChanged stays last, after updateLists; sent earlier, it would take a view to its
    // top over the previous page's casks. The Update All offer is rechecked here because it
    // depends on the page as well as on the library.
    connect(catalog, &CaskCatalogViewModel::selectedSidebarChanged, this, [this] {
        sidebar_->setSelection(page());
        handleSidebarChange(page());
        Q_EMIT pageStateChanged();
        updateLists();
        updateUpdateAllOffer();
        Q_EMIT selectedPageChanged();
    });
    connect(catalog, &CaskCatalogViewModel::searchTextChanged, this, [this] {
        handleSearchTextChange(catalog_.searchText());
        Q_EMIT searchTextChanged();
    });
    for (const auto signal : {&CaskCatalogViewModel::appliedSearchTextChanged, &CaskCatalogViewModel::filteredCasksChanged,
                              &CaskCatalogViewModel::revealedCasksChanged, &CaskCatalogViewModel::browseSectionsChanged,
                              &CaskCatalogViewModel::revealedCountChanged})
        connect(catalog, signal, this, &MainWindowModel::updateLists);
    for (const auto signal : {&CaskCatalogViewModel::appliedSearchTextChanged, &CaskCatalogViewModel::isLoadingChanged,
                              &CaskCatalogViewModel::errorMessageChanged, &CaskCatalogViewModel::sortOptionChanged,
                              &CaskCatalogViewModel::analyticsPeriodChanged,
                              &CaskCatalogViewModel::recentlyAddedWindowChanged,
                              &CaskCatalogViewModel::adoptIgnoredCasksChanged})
        connect(catalog, signal, this, &MainWindowModel::pageStateChanged);
    connect(catalog, &CaskCatalogViewModel::librarySnapshotChanged, this, &MainWindowModel::updateLibrary);
    // Counts and categories belong to a cask's entry, not to the cask, so the same casks can need
    // new entries. Both lists are refreshed, including the one that updateLists leaves alone
    // because it is off screen.
    for (const auto signal : {&CaskCatalogViewModel::downloadCountsChanged,
                              &CaskCatalogViewModel::categoryPresentationsChanged})
        connect(catalog, signal, this, [this] {
            revealedCasks_->refresh();
            browseSections_->refresh();
            updateLists();
        });
    connect(catalog, &CaskCatalogViewModel::casksChanged, this, &MainWindowModel::updateStatusBar);

    LocalHomebrewService& local = catalog_.localHomebrew();
    connect(&local, &LocalHomebrewService::brewVersionChanged, this, &MainWindowModel::updateStatusBar);
    connect(&local, &LocalHomebrewService::greedyUpdatesChanged, this, &MainWindowModel::libraryStateChanged);
    CategoryService& categories = catalog_.categoryService();
    connect(&categories, &CategoryService::releaseTagChanged, this, &MainWindowModel::updateStatusBar);
    connect(&categories, &CategoryService::categoryDefinitionsChanged, this, [this] {
        sidebar_->setCategories(catalog_.categoryService().sortedCategories());
        Q_EMIT pageStateChanged();
    });
    if (maintenance_) {
        connect(maintenance_, &MaintenanceViewModel::statusSummaryLineChanged, this,
                &MainWindowModel::utilitySummaryChanged);
        connect(maintenance_, &MaintenanceViewModel::lastCheckedChanged, this, &MainWindowModel::followCheckedDate);
    }
    // These values depend on the page, so they follow pageStateChanged instead of each of its
    // causes. The empty page's text also reads the filtered count, which has a signal of its own.
    connect(this, &MainWindowModel::pageStateChanged, this, &MainWindowModel::utilitySummaryChanged);
    connect(this, &MainWindowModel::pageStateChanged, this, &MainWindowModel::followCheckedDate);
    for (const auto signal : {&MainWindowModel::pageStateChanged, &MainWindowModel::filteredCountChanged})
        connect(this, signal, this, &MainWindowModel::emptyPageChanged);
    if (CaskOperationStore* store = local.operationStore()) {
        connect(store, &CaskOperationStore::isUpdatingAllChanged, this, &MainWindowModel::operationsChanged);
        connect(store, &CaskOperationStore::isHomebrewUpdateActiveChanged, this, &MainWindowModel::operationsChanged);
    }
}

// --- Stored state ------------------------------------------------------------------

ViewMode MainWindowModel::storedViewMode() const
{
    // Nothing stored and a stored text that names no view mode both end in the creator's default.
    const std::optional<QString> stored = catalog_.defaults().stringValue(viewModeKey);
    return stored ? viewModeFromRaw(*stored).value_or(defaultViewMode_) : defaultViewMode_;
}

void MainWindowModel::readStoredViewMode()
{
    // A write of the mode already shown stops here, with no layout, signal or event. Otherwise the
    // columns are set before viewModeChanged, so a view that switches on the signal finds the
    // lists already arranged for the new mode.
    const ViewMode mode = storedViewMode();
    if (mode == viewMode_)
        return;
    viewMode_ = mode;
    updateLayout();
    Q_EMIT viewModeChanged();
    handleViewModeChange(mode);
    if (focusedValues_ && windowActive_)
        focusedValues_->notifyValuesChanged();
}

void MainWindowModel::setViewMode(ViewMode mode)
{
    catalog_.defaults().setValue(viewModeKey, rawValue(mode));
}

void MainWindowModel::setViewModeRawValue(const QString& raw)
{
    if (const std::optional<ViewMode> mode = viewModeFromRaw(raw))
        setViewMode(*mode);
}

void MainWindowModel::setSearchFocused(bool focused)
{
    if (focused == searchFocused_)
        return;
    searchFocused_ = focused;
    Q_EMIT searchFocusedChanged();
}

void MainWindowModel::setSidebarVisibility(SidebarVisibility visibility)
{
    if (visibility == sidebarVisibility_)
        return;
    sidebarVisibility_ = visibility;
    Q_EMIT sidebarVisibilityChanged();
    if (focusedValues_ && windowActive_)
        focusedValues_->notifyValuesChanged();
}

void MainWindowModel::setSidebarVisible(bool visible)
{
    setSidebarVisibility(visible ? SidebarVisibility::all : SidebarVisibility::detailOnly);
}

void MainWindowModel::setShowsResultsHeader(bool shows)
{
    if (shows == showsResultsHeader_)
        return;
    showsResultsHeader_ = shows;
    Q_EMIT showsResultsHeaderChanged();
}

void MainWindowModel::setDetailWidth(qreal width)
{
    if (qFuzzyCompare(width, detailWidth_))
        return;
    detailWidth_ = width;
    updateLayout();
    Q_EMIT detailWidthChanged();
    // The top bar's maximum width and padding follow from the width too, but notify through
    // pageStateChanged.
    Q_EMIT pageStateChanged();
}

void MainWindowModel::setWindowActive(bool active)
{
    if (active == windowActive_)
        return;
    windowActive_ = active;
    Q_EMIT windowActiveChanged();
    publishFocusedValues();
}

void MainWindowModel::publishFocusedValues()
{
    if (!focusedValues_)
        return;
    if (!windowActive_) {
        focusedValues_->withdraw(this);
        return;
    }
    // The bindings hold a QPointer so that they never rely on the window being alive: without it,
    // reading gives the grid and the whole sidebar, and writing does nothing. Their setters are
    // the window's own, so a menu command takes the same path as its controls.
    QPointer<MainWindowModel> self(this);
    FocusedValues::Entries entries;
    entries.catalogViewMode = FocusedBinding<ViewMode>{
        [self] { return self ? self->viewMode() : ViewMode::grid; },
        [self](ViewMode mode) {
            if (self)
                self->setViewMode(mode);
        }};
    entries.sidebarVisibility = FocusedBinding<SidebarVisibility>{
        [self] { return self ? self->sidebarVisibility() : SidebarVisibility::all; },
        [self](SidebarVisibility visibility) {
            if (self)
                self->setSidebarVisibility(visibility);
        }};
    focusedValues_->publish(this, std::move(entries));
}

// --- Derived values ------------------------------------------------------------------

QString MainWindowModel::pageTitle() const
{
    return tarnova::pageTitle(page(), catalog_.categoryService().categoryDefinitions());
}

bool MainWindowModel::isUtilityPage() const
{
    return tarnova::isUtilityPage(page());
}

bool MainWindowModel::isBrowseLanding() const
{
    return tarnova::isBrowseLanding(page(), catalog_.appliedSearchText());
}

QString MainWindowModel::emptyHeadline() const
{
    return emptyPage().headline;
}

QString MainWindowModel::emptyReason() const
{
    return emptyPage().reason;
}

EmptyPageText MainWindowModel::emptyPage() const
{
    return emptyPageText(page(), catalog_.appliedSearchText(), catalog_.filteredCount(),
                         catalog_.recentlyAddedWindow(), catalog_.categoryService().categoryDefinitions())
        .value_or(EmptyPageText{});
}

bool MainWindowModel::isAdoptPage() const
{
    return page() == SidebarSelection::library(LibraryItem::adopt);
}

QString MainWindowModel::utilitySummary() const
{
    if (page() == SidebarSelection::maintenance())
        return maintenance_ ? maintenance_->statusSummaryText() : QString();
    if (page() == SidebarSelection::shelfSetup())
        return LocalizedStringResource::shelfSetupIgnoredCount(catalog_.adoptIgnoredCasks().size()).toString();
    return {};
}

void MainWindowModel::followCheckedDate()
{
    // Runs on page changes and whenever the last check changes. Away from the maintenance page the
    // refresh is inactive, and with no check recorded it gets an empty list, so no earlier moment
    // stays behind.
    checkedDateRefresh_->setActive(maintenance_ && page() == SidebarSelection::maintenance());
    const OptionalDateTimeValue checked = maintenance_ ? maintenance_->lastChecked() : std::nullopt;
    checkedDateRefresh_->setMoments(checked ? QList<QDateTime>{*checked} : QList<QDateTime>{});
}

DetailContent MainWindowModel::detailContent() const
{
    return tarnova::detailContent(page(), catalog_.isLoading(), catalog_.errorMessage().has_value());
}

TopBarFrame MainWindowModel::topBarFrame() const
{
    return tarnova::topBarFrame(isUtilityPage(), detailWidth_);
}

std::optional<Cask> MainWindowModel::housePickCask() const
{
    if (!isBrowseLanding())
        return std::nullopt;
    const FilteredCasks filtered = catalog_.filtered();
    return filtered.isEmpty() ? std::nullopt : std::optional<Cask>(filtered.at(0));
}

QVariantMap MainWindowModel::housePick() const
{
    const std::optional<Cask> pick = housePickCask();
    return pick ? caskEntry(*pick) : QVariantMap();
}

void MainWindowModel::setSortOption(int option)
{
    for (const SortOption each : allSortOptions) {
        if (static_cast<int>(each) == option)
            catalog_.setSortOption(each);
    }
}

QVariantList MainWindowModel::sortRows() const
{
    QVariantList rows;
    for (const SortOption option : sortOptionList())
        rows.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(option)}, {QStringLiteral("title"), title(option)}});
    return rows;
}

bool MainWindowModel::showsSort() const
{
    return tarnova::showsSort(page(), isBrowseLanding());
}

bool MainWindowModel::showsPeriodMenu() const
{
    return page() == SidebarSelection::discover(DiscoverItem::topCharts);
}

bool MainWindowModel::showsWindowMenu() const
{
    return page() == SidebarSelection::discover(DiscoverItem::recentlyAdded);
}

void MainWindowModel::updateUpdateAllOffer()
{
    // Signals when the offer comes or goes, not when its number moves. Going from 3 updates to 2
    // keeps it true and is silent here, while updateAllCount follows libraryStateChanged; going
    // from 1 to 0, or leaving the page, turns it false.
    const bool offers = page() == SidebarSelection::library(LibraryItem::updates) && updateAllCount() > 0;
    if (offers == offersUpdateAll_)
        return;
    offersUpdateAll_ = offers;
    Q_EMIT offersUpdateAllChanged();
}

bool MainWindowModel::isUpdatingAll() const
{
    const CaskOperationStore* store = catalog_.localHomebrew().operationStore();
    return store && store->isUpdatingAll();
}

bool MainWindowModel::isUpdatingHomebrew() const
{
    const CaskOperationStore* store = catalog_.localHomebrew().operationStore();
    return store && store->isHomebrewUpdateActive();
}

bool MainWindowModel::offersGreedy() const
{
    return page() == SidebarSelection::library(LibraryItem::updates);
}

bool MainWindowModel::greedyUpdates() const
{
    return catalog_.localHomebrew().greedyUpdates();
}

bool MainWindowModel::showsRevealSentinel() const
{
    // With 60 of 150 casks revealed the sentinel shows; at 150 or beyond it goes. filteredCount_
    // is the copy that updateLists brings up to date before it emits revealStateChanged.
    return !isBrowseLanding() && catalog_.revealedCount() < filteredCount_;
}

QStringList MainWindowModel::updatableTokens() const
{
    QStringList tokens;
    for (const Cask& cask : catalog_.librarySnapshot().updatableCasks)
        tokens.append(cask.token);
    return tokens;
}

CaskEntry MainWindowModel::listEntry(const Cask& cask) const
{
    const std::optional<CaskCategoryPresentation> category = catalog_.categoryPresentation(cask);
    return {
        cask,
        catalog_.localState(cask),
        catalog_.downloadCountText(cask.token).value_or(QString()),
        category ? category->mainID : QString(),
        category ? category->mainName : QString(),
        category ? category->subcategoryNames : QStringList(),
    };
}

QVariantMap MainWindowModel::caskEntry(const Cask& cask) const
{
    return caskEntryMap(listEntry(cask));
}

// --- Keeping the parts current ---------------------------------------------------------

void MainWindowModel::updateLayout()
{
    // List mode is one column whatever the width; the grid's count comes from the current content
    // width. Both models get it, so the one off screen has the right columns when it shows.
    const int columns = viewMode_ == ViewMode::list ? 1 : cardColumns().count;
    revealedCasks_->setColumns(columns);
    browseSections_->setColumns(columns);
}

void MainWindowModel::updateLists()
{
    const int count = static_cast<int>(catalog_.filteredCount());
    if (count != filteredCount_) {
        filteredCount_ = count;
        Q_EMIT filteredCountChanged();
    }
    // Only the body on screen is kept current; the other is filled when it shows.
    if (isBrowseLanding())
        browseSections_->setSections(catalog_.browseSections());
    else
        revealedCasks_->setCasks(catalog_.revealedCasks());
    updateHousePick();
    Q_EMIT revealStateChanged();
    // The search goes with the page: a new one starts its results at their top.
    const QString subject = page().id() + QChar(0) + catalog_.appliedSearchText();
    // The null character keeps the two parts apart: page "ab" with search "c" and page "a" with
    // search "bc" would otherwise make the same subject. Revealing more casks leaves the subject
    // unchanged, so the list is not sent back to its top.
    if (subject != listSubject_) {
        listSubject_ = subject;
        Q_EMIT listSubjectChanged();
    }
}

void MainWindowModel::updateLibrary()
{
    const CatalogLibrarySnapshot snapshot = catalog_.librarySnapshot();
    sidebar_->setCounts({snapshot.updatableCasks.size(), snapshot.installedCasks.size(),
                         snapshot.adoptableCasks.size(), snapshot.categoryCounts});
    // Local states moved: what the cards show of them may have too.
    revealedCasks_->refresh();
    browseSections_->refresh();
    updateUpdateAllOffer();
    Q_EMIT libraryStateChanged();
    updateHousePick();
}

void MainWindowModel::updateHousePick()
{
    const std::optional<Cask> pick = housePickCask();
    // The list holds one cask or none. refresh follows because the pick can remain the same cask
    // while its count or local state has changed.
    housePickEntries_->setCasks(pick ? QList<Cask>{*pick} : QList<Cask>());
    housePickEntries_->refresh();
    Q_EMIT housePickChanged();
}

void MainWindowModel::updateStatusBar()
{
    statusBar_->setInfo(catalog_.localHomebrew().brewVersion(), catalog_.casks().size(),
                        catalog_.categoryService().releaseTag());
}

// --- Behaviour ------------------------------------------------------------------------

QCoro::QmlTask MainWindowModel::startLoad()
{
    // A QCoro task starts as soon as it is created, so the load is already under way when track
    // counts it, and dropping the returned task does not stop it.
    return track(catalog_.load());
}

void MainWindowModel::handleAppear()
{
    // After the current update, so that nothing focused while the window laid out keeps the field.
    QMetaObject::invokeMethod(this, [this] { setSearchFocused(false); }, Qt::QueuedConnection);
}

QCoro::Task<> MainWindowModel::handleActivation()
{
    return catalog_.refreshIfStale(staleCatalogueAge);
}

void MainWindowModel::handleSidebarChange(const SidebarSelection& page)
{
    trackPageOpened(page);
    // Passes the period already in force straight to the catalogue. Going through this class's
    // selectAnalyticsPeriod would send Filter.periodChanged, though the user changed no filter.
    if (page == SidebarSelection::discover(DiscoverItem::topCharts))
        track(catalog_.selectAnalyticsPeriod(catalog_.analyticsPeriod()));
}

void MainWindowModel::handleViewModeChange(ViewMode mode)
{
    trackAnalyticsEvent(QStringLiteral("View.modeChanged"), {{QStringLiteral("mode"), rawValue(mode)}});
}

void MainWindowModel::handleSearchTextChange(const QString& text)
{
    // Each change restarts the two-second wait, so typing with 300 ms between keys sends one
    // event, two seconds after the last key. The count is read when the timer fires, not when the
    // text changed. Clearing the text cancels the wait and sends nothing.
    searchSignalTimer_->cancel();
    if (!text.isEmpty()) {
        searchSignalTimer_->start(searchSignalDelay, [this] { trackSearchPerformed(catalog_.filteredCount()); });
        return;
    }
    // Clearing the text after a submitted search ends that search, and the field gives up the
    // focus; text deleted before a submit leaves the focus alone, so typing can go on. The test
    // must come before the flag is cleared below.
    if (showsResultsHeader_)
        setSearchFocused(false);
    setShowsResultsHeader(false);
}

// --- What the bars and pages do ----------------------------------------------------------

void MainWindowModel::selectPage(const QString& pageId)
{
    if (const std::optional<SidebarSelection> page = sidebarSelectionFromId(pageId))
        selectPage(*page);
}

void MainWindowModel::submitSearch()
{
    setSearchFocused(false);
    // Submitting an empty field shows no header. The flag set here is what handleSearchTextChange
    // later reads to tell whether a submitted search is being cleared.
    setShowsResultsHeader(!catalog_.searchText().isEmpty());
}

void MainWindowModel::selectAnalyticsPeriod(int value)
{
    for (const AnalyticsPeriod period : allAnalyticsPeriods) {
        if (static_cast<int>(period) != value)
            continue;
        trackAnalyticsEvent(QStringLiteral("Filter.periodChanged"), {{QStringLiteral("period"), rawValue(period)}});
        track(catalog_.selectAnalyticsPeriod(period));
    }
}

void MainWindowModel::selectRecentlyAddedWindow(int days)
{
    const std::optional<RecentlyAddedWindow> window = recentlyAddedWindowFromRaw(days);
    if (!window)
        return;
    trackRecentlyAddedWindowChanged(*window);
    catalog_.setRecentlyAddedWindow(*window);
    catalog_.defaults().setValue(QStringLiteral("recentlyAddedWindow"), rawValue(*window));
}

void MainWindowModel::updateAll()
{
    const QStringList tokens = updatableTokens();
    // A question asked while there were updates may be answered after they went.
    if (tokens.isEmpty())
        return;
    // The event and the update share the list taken above, so the number reported is the number of
    // tokens passed on.
    trackUpdateAllTapped(tokens.size());
    track(catalog_.localHomebrew().performUpdateAll(tokens));
}

void MainWindowModel::toggleGreedyUpdates(bool enabled)
{
    trackGreedyChanged(enabled);
    LocalHomebrewService& local = catalog_.localHomebrew();
    local.setGreedyUpdates(enabled);
    local.defaults().setValue(QStringLiteral("greedyUpdates"), enabled);
}

void MainWindowModel::revealMore()
{
    // The sum is not capped here; showsRevealSentinel tests for less than the filtered count, so a
    // count past the end simply hides the sentinel.
    catalog_.setRevealedCount(catalog_.revealedCount() + CaskCatalogViewModel::revealStep);
}

void MainWindowModel::revealAll()
{
    // The maximum keeps the count from shrinking: with 200 revealed and 150 filtered casks it
    // stays at 200.
    catalog_.setRevealedCount(std::max(catalog_.revealedCount(), int(catalog_.filteredCount())));
}

void MainWindowModel::selectCategory(const QString& categoryId)
{
    catalog_.setSelectedSidebar(SidebarSelection::category(categoryId));
}

void MainWindowModel::viewAll(int index)
{
    const QList<BrowseSection>& sections = browseSections_->sections();
    // openSection gets here a turn of the event loop later, when the sections may have been
    // replaced, so the index is checked against the present ones.
    if (index < 0 || index >= sections.size())
        return;
    // A copy, because changing the page leads to updateLists, which can put new sections in place
    // of those referred to above.
    const SidebarSelection destination = sections.at(index).destination;
    trackAnalyticsEvent(QStringLiteral("Browse.viewAllTapped"), pageEventParameters(destination));
    catalog_.setSelectedSidebar(destination);
}

QCoro::QmlTask MainWindowModel::retryCatalogFetch()
{
    return track(catalog_.fetchCatalog());
}

void MainWindowModel::openCategory(const QString& categoryId)
{
    // The identifier is captured by value, as the caller's string may be gone when the queued call
    // runs. With this as the context object, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this, categoryId] { selectCategory(categoryId); }, Qt::QueuedConnection);
}

void MainWindowModel::openSection(int index)
{
    QMetaObject::invokeMethod(this, [this, index] { viewAll(index); }, Qt::QueuedConnection);
}

void MainWindowModel::retry()
{
    QMetaObject::invokeMethod(this, [this] { retryCatalogFetch(); }, Qt::QueuedConnection);
}

QCoro::Task<> MainWindowModel::track(QCoro::Task<> task)
{
    // The count goes up before counted is called, because counted runs at once: for a task that
    // has already finished, it brings the number down again before this method returns.
    ++pendingTasks_;
    Q_EMIT pendingTasksChanged();
    return counted(QPointer<MainWindowModel>(this), std::move(task));
}

// Static, with the window as a QPointer parameter that the coroutine keeps in its own frame: the
// window may be destroyed while the task is suspended, so the pointer is tested after the wait,
// and a task that outlives the window touches nothing of it.
QCoro::Task<> MainWindowModel::counted(QPointer<MainWindowModel> self, QCoro::Task<> task)
{
    co_await task;
    if (self) {
        --self->pendingTasks_;
        Q_EMIT self->pendingTasksChanged();
    }
}

} // namespace tarnova
