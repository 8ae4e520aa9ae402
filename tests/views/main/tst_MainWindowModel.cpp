/*
 * Drives a MainWindowModel through its public calls and checks what comes out: values, signals,
 * stored defaults and analytics events. Most tests build a MainWindowMachine, load it and work on
 * the window it owns; the first wires a window by hand to a real HTTP client, and the stored view
 * mode test drops the machine's window for one of its own. Time moves by hand: a pause in typing
 * ends at fire(), a return to the app is activate(), and the catalogue ages as the harness clock
 * advances. Work left running is awaited by retrying until pendingTasks() is 0, which also lets
 * the event loop deliver what is queued.
 */
#include "MainWindowMachine.h"

#include "AnalyticsTrail.h"
#include "LoopbackHttpServer.h"
#include "TaskWaiting.h"

#include "maintenance/RelativeDateRefresh.h"
#include "support/UserDefaults.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// The main window's state and behaviour over a machine of its own and the
// fixture catalogue of a few hundred casks: the load at start, the refresh
// on activation, paging, the search event and header, the events of every
// change, the focused values and the pages the window leads to.
class tst_MainWindowModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order declared. A slot ending in _data is no test itself: it
    // fills the rows for the slot of the same name, which then runs once per row.
    void loadsFromTheApiAtStart();
    void revealsTwoHundredAtATime();
    void derivedValuesFollowThePage();
    void maintenanceSummaryAgesWhileItsPageShows();
    void pageChangesReportOnceAndFetchTopChartsCounts();
    void searchEventOnlyAfterAPause();
    void resultsHeaderAndSearchFocus();
    void filterChoicesReportAndStore();
    void updateAllAndGreedy();
    void updateAllFollowsThePage();
    void onlyAPageChangeTakesTheListsToTheTop_data();
    void onlyAPageChangeTakesTheListsToTheTop();
    void viewAllLeadsToTheSectionsPage();
    void viewModeIsStoredAndPublishedWhileFocused();
    void startsInTheStoredViewModeWithoutAnEvent_data();
    void startsInTheStoredViewModeWithoutAnEvent();
    void activationRefreshesOnlyAStaleCatalogue();
    void turningAdoptAppsOffLeavesItsPage();
    void retryAfterAFailedLoad();
};

namespace {

// The cast turns the container's qsizetype into an int, the type of the plain literals the tests
// compare it with.
int count(const AnalyticsTrail& trail, const QString& event)
{
    return int(trail.events(event).size());
}

// Finds the signal by the property's name in the meta-object, the way a QML binding does, so a
// test can tell that a property announces itself through the signal it then spies on. A name the
// class lacks gives an invalid method, which equals no real signal, so the comparison fails rather
// than crashes.
QMetaMethod notifySignal(const QObject& object, const char* property)
{
    return object.metaObject()->property(object.metaObject()->indexOfProperty(property)).notifySignal();
}

} // namespace

void tst_MainWindowModel::loadsFromTheApiAtStart()
{
    // The catalogue served by a real HTTP server on loopback to the real API client.
    ScopedStandardDefaults defaults;
    // Declared before the harness and the window, so it is destroyed after them and outlives the
    // client that talks to it.
    LoopbackHttpServer server;
    // Both routes have to stand before startLoad(), as the client asks for them during the load.
    server.setRoute(QStringLiteral("/api/cask.json"), {200, MainWindowMachine::fixture(QStringLiteral("cask.json")), {}});
    server.setRoute(QStringLiteral("/api/analytics/cask-install/365d.json"),
                    {200, MainWindowMachine::fixture(QStringLiteral("analytics-cask-install-365d.json")), {}});
    CatalogModelHarness harness;
    harness.makeMetadataServices(MainWindowMachine::fixture(QStringLiteral("categories.json")));
    harness.start(std::make_shared<BrewAPIClient>(server.baseUrl()));
    MainWindowDependencies dependencies;
    dependencies.searchSignalTimer = std::make_shared<ManualDebounceTimer>();
    dependencies.activation = std::make_shared<ManualActivation>();
    MainWindowModel window(*harness, ViewMode::grid, dependencies);
    // Before any load the page counts as catalogue, not as loading; only startLoad() brings the
    // loading state.
    QCOMPARE(window.detailContent(), DetailContent::catalog);

    window.startLoad();
    // Read before the event loop runs again, so the loading state has to be set within startLoad()
    // itself and not when the first answer arrives.
    QCOMPARE(window.detailContent(), DetailContent::loading);
    // The HTTP exchange needs a running event loop. This retry provides it and ends when the load
    // has no task left.
    QTRY_COMPARE(window.pendingTasks(), 0);
    QCOMPARE(window.detailContent(), DetailContent::catalog);
    QCOMPARE(window.filteredCount(), 312);
    QCOMPARE(window.statusBar()->infoLine(), QStringLiteral("brew 4.5.0 · tap homebrew/cask · 312 casks · v2026.12.01"));
    // The landing page: the house pick is the most popular cask, above the sections.
    QCOMPARE(window.housePick().value(QStringLiteral("token")).toString(), QStringLiteral("rocket"));
    QCOMPARE(window.browseSections()->sections().first().title, QStringLiteral("Most Popular"));
    // The landing page has no sentinel although its 312 casks are more than the first 200 a list
    // page reveals.
    QVERIFY(!window.showsRevealSentinel());
}

void tst_MainWindowModel::revealsTwoHundredAtATime()
{
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;
    // One reference serves the whole test: the window keeps the same list model through reveals,
    // mode switches and page changes, which the spies below also rely on.
    CaskListModel& list = *window.revealedCasks();
    window.selectPage(SidebarSelection::discover(DiscoverItem::topCharts));
    QCOMPARE(window.filteredCount(), 312);
    QCOMPARE(list.caskCount(), 200);
    QCOMPARE(list.columns(), 4);
    // 200 casks in 4 columns make 50 full rows.
    QCOMPARE(list.rowCount(), 50);
    QVERIFY(window.showsRevealSentinel());

    // More casks join the end: the rows held stay, new ones are inserted.
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
    window.revealMore();
    // The revealed count is a limit, not the number shown: it goes from 200 to 400 while the list
    // ends at the 312 casks there are. With the limit past the end, the sentinel goes.
    QCOMPARE(machine.harness->revealedCount(), 400);
    QCOMPARE(list.caskCount(), 312);
    // 312 casks in 4 columns make 78 rows. The first 50 were full, so the growth is purely rows 50
    // to 77, which arrive in one insertion.
    QCOMPARE(list.rowCount(), 78);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    QVERIFY(!window.showsRevealSentinel());

    // The same casks as rows of a list; another page starts at 200 again.
    window.setViewMode(ViewMode::list);
    QCOMPARE(list.columns(), 1);
    // One column means one row per cask, so the row count equals the cask count.
    QCOMPARE(list.rowCount(), 312);
    // Other casks take the rows held in place, and only the surplus rows go,
    // so that the views keep their rows.
    QSignalSpy removals(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy entries(&list, &CaskEntryList::entriesChanged);
    // Drops whatever the switch of view mode may have recorded, so that the count below speaks of
    // the page change alone.
    resets.clear();
    window.selectPage(SidebarSelection::category(QStringLiteral("developer-tools")));
    // The limit falls back from 400 to 200 with the page.
    QCOMPARE(machine.harness->revealedCount(), 200);
    QCOMPARE(list.caskCount(), window.filteredCount());
    QCOMPARE(list.rowCount(), window.filteredCount());
    QCOMPARE(resets.count(), 0);
    // The surplus rows leave as one range, so the signal comes once however many rows go.
    QCOMPARE(removals.count(), 1);
    QCOMPARE(list.entry(0).value(QStringLiteral("token")).toString(),
             machine.harness->revealedCasks().first().token);
    // The cards held read their casks again, each where its row now starts.
    QCOMPARE(entries.count(), 1);
    // The signal carries the first and the last index, both included: for n casks that is 0 and n
    // - 1. The cast makes the argument an int, like the one the signal recorded.
    QCOMPARE(entries.first(), (QVariantList{0, int(list.caskCount()) - 1}));
    QCOMPARE(list.caskEntry(3)->cask.token, machine.harness->revealedCasks().at(3).token);
    // With one column, row 3 starts at cask 3 and holds one card. In a grid of 4 columns the same
    // row would start at cask 12.
    QCOMPARE(list.data(list.index(3), CaskListModel::FirstIndexRole).toInt(), 3);
    QCOMPARE(list.data(list.index(3), CaskListModel::CardCountRole).toInt(), 1);
    // The index just past the last cask gives an empty result instead of an entry, so callers have
    // to test it before use.
    QVERIFY(!list.caskEntry(int(list.caskCount())));
    QVERIFY(!window.showsRevealSentinel());
}

void tst_MainWindowModel::derivedValuesFollowThePage()
{
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;
    QCOMPARE(window.detailWidth(), initialDetailWidth);
    QCOMPARE(window.contentWidth(), 1086.0);
    QVERIFY(window.isBrowseLanding());
    QVERIFY(!window.showsSort());
    QCOMPARE(window.pageTitle(), QStringLiteral("Browse"));

    window.setDetailWidth(600);
    // At a width of 600 the content is 40 narrower, which leaves 560 and room for two columns. The
    // top bar on this page is held to the same 560.
    QCOMPARE(window.contentWidth(), 560.0);
    QCOMPARE(window.gridColumns(), 2);
    QCOMPARE(window.browseSections()->sections().isEmpty(), false);
    QCOMPARE(window.topBarMaximumWidth(), 560.0);

    // Updates: the greedy toggle always, Update All while something can be updated.
    window.selectPage(SidebarSelection::library(LibraryItem::updates));
    QVERIFY(window.offersGreedy());
    // On this page the number to update and the number listed agree, since the list holds just the
    // casks that can be updated.
    QCOMPARE(window.updateAllCount(), window.filteredCount());
    QVERIFY(window.updateAllCount() > 0);
    QVERIFY(window.offersUpdateAll());
    QCOMPARE(window.sortRows().size(), 3);
    window.selectPage(SidebarSelection::library(LibraryItem::installed));
    QVERIFY(!window.offersGreedy() && !window.offersUpdateAll());
    // The rows of the sort menu depend on the page: Installed puts its own order first. A row is a
    // map whose value is the enum as an int.
    QCOMPARE(window.sortRows().first().toMap().value(QStringLiteral("value")).toInt(),
             static_cast<int>(SortOption::recentlyInstalled));
    window.selectPage(SidebarSelection::library(LibraryItem::adopt));
    QVERIFY(window.isAdoptPage());
    QCOMPARE(window.filteredCount(), 3);

    // The utility pages: their own bar, as wide as a full grid, whatever the column.
    window.selectPage(SidebarSelection::shelfSetup());
    QVERIFY(window.isUtilityPage());
    QCOMPARE(window.detailContent(), DetailContent::shelfSetup);
    // The detail column is still 600 wide here, so 1086 shows that the utility bar does not shrink
    // with it as the catalogue bar does.
    QCOMPARE(window.topBarMaximumWidth(), 1086.0);
    QCOMPARE(window.topBarPadding(), 24.0);
    QCOMPARE(window.utilitySummary(), QStringLiteral("0 ignored"));
    // Changed on the local service, not through the window: the summary has to follow while the
    // page stays open.
    machine.harness.local->setAdoptIgnored(QStringLiteral("kap"), true);
    QCOMPARE(window.utilitySummary(), QStringLiteral("1 ignored"));
    window.selectPage(SidebarSelection::maintenance());
    QCOMPARE(window.detailContent(), DetailContent::maintenance);
    // No health check has run on this machine, so there is no summary to show.
    QCOMPARE(window.utilitySummary(), QString());
}

void tst_MainWindowModel::maintenanceSummaryAgesWhileItsPageShows()
{
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;
    // Waits for the checks to finish, so that their time is set before the page opens and the
    // summary has an age to tell.
    waitForTask(machine.maintenance->runHealthChecks());
    // Found as a child object of the window; the test has no other handle on it, so it must stay
    // parented there.
    auto* refresh = window.findChild<RelativeDateRefresh*>();
    QVERIFY(refresh);
    // Nothing shows the summary on another page.
    QVERIFY(!refresh->isRunning());

    // Opening the page starts the refresh, and leaving it stops it again; the summary itself is
    // right at once, without waiting for a first tick.
    window.selectPage(SidebarSelection::maintenance());
    QVERIFY2(window.utilitySummary().endsWith(QStringLiteral("Checked now")), qPrintable(window.utilitySummary()));
    QVERIFY(refresh->isRunning());
    QSignalSpy summary(&window, &MainWindowModel::utilitySummaryChanged);
    // Moving the clock by 90 seconds changes no text by itself. The tick makes the window announce
    // the summary again, and 90 seconds read as one whole minute.
    machine.harness.clock.advance(90);
    refresh->tick();
    QCOMPARE(summary.size(), 1);
    QVERIFY2(window.utilitySummary().endsWith(QStringLiteral("Checked 1 minute ago")),
             qPrintable(window.utilitySummary()));

    window.selectPage(SidebarSelection::discover(DiscoverItem::browse));
    QVERIFY(!refresh->isRunning());
    machine.settle();
}

void tst_MainWindowModel::pageChangesReportOnceAndFetchTopChartsCounts()
{
    MainWindowMachine machine;
    machine.load();
    AnalyticsTrail trail;
    MainWindowModel& window = *machine.window;
    QSignalSpy pages(&window, &MainWindowModel::pageStateChanged);
    window.selectPage(SidebarSelection::category(QStringLiteral("games")).id());
    // The same page a second time does nothing: still one event and one pageStateChanged for the
    // two calls.
    window.selectPage(SidebarSelection::category(QStringLiteral("games")).id());
    QCOMPARE(count(trail, QStringLiteral("Page.opened")), 1);
    QCOMPARE(trail.events(QStringLiteral("Page.opened")).first(),
             (QVariantMap{{QStringLiteral("page"), QStringLiteral("category")},
                          {QStringLiteral("category"), QStringLiteral("games")}}));
    QCOMPARE(pages.count(), 1);

    // Top Charts asks for its period's counts after reporting the page.
    QSignalSpy tasks(&window, &MainWindowModel::pendingTasksChanged);
    connect(&window, &MainWindowModel::pendingTasksChanged, this, [&] {
        // Runs inside the signal, so it sees the trail as it stands when the fetch begins: the
        // Page.opened of Top Charts, the second in all, has to be there already. A failed
        // comparison here returns from the lambda only, but still fails the test.
        QCOMPARE(count(trail, QStringLiteral("Page.opened")), 2);
    });
    window.selectPage(SidebarSelection::discover(DiscoverItem::topCharts));
    QVERIFY(tasks.count() >= 1);
    QCOMPARE(trail.eventNames().last(), QStringLiteral("Page.opened"));
    // Compared without a retry: the machine's client answers at once, so the fetch has begun and
    // ended before selectPage() returns.
    QCOMPARE(window.pendingTasks(), 0);
    QVERIFY(window.showsPeriodMenu());
    QCOMPARE(window.analyticsPeriod(), static_cast<int>(AnalyticsPeriod::days365));
}

void tst_MainWindowModel::searchEventOnlyAfterAPause()
{
    MainWindowMachine machine;
    machine.load();
    AnalyticsTrail trail;
    MainWindowModel& window = *machine.window;
    ManualDebounceTimer& signal = *machine.searchSignalTimer;

    // Several keystrokes: one wait of 2 s, restarted by each, then one event with the results.
    window.setSearchText(QStringLiteral("v"));
    window.setSearchText(QStringLiteral("vi"));
    window.setSearchText(QStringLiteral("video"));
    // Three starts, not one, since each changed text starts the wait afresh; only the last one
    // runs out.
    QCOMPARE(signal.starts, 3);
    QCOMPARE(signal.lastInterval, std::chrono::milliseconds(2000));
    // Two timers are at work. The harness's one goes first, so that the list is already filtered
    // when the search signal fires and the event carries the count for "video", which is 4.
    machine.harness.timer->fire();
    signal.fire();
    const QList<QVariantMap> events = trail.events(QStringLiteral("Search.performed"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().value(QStringLiteral("results")).toString(), QString::number(window.filteredCount()));
    QCOMPARE(window.filteredCount(), 4);

    // Cleared within the wait: nothing.
    window.setSearchText(QStringLiteral("zed"));
    window.setSearchText(QString());
    // Emptying the text stops the wait rather than letting it run out on an empty search. The
    // fire() after it shows that nothing is sent even then, so the count stays at 1.
    QVERIFY(!signal.isActive());
    signal.fire();
    QCOMPARE(count(trail, QStringLiteral("Search.performed")), 1);
}

void tst_MainWindowModel::resultsHeaderAndSearchFocus()
{
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;

    window.setSearchFocused(true);
    window.setSearchText(QStringLiteral("video"));
    // Typing alone does not bring the header; it takes a submit, which also gives up the focus.
    QVERIFY(!window.showsResultsHeader());
    window.submitSearch();
    QVERIFY(window.showsResultsHeader());
    QVERIFY(!window.searchFocused());
    // The header follows the live text; emptying it hides the header and drops the focus.
    window.setSearchFocused(true);
    window.setSearchText(QStringLiteral("video editor"));
    QVERIFY(window.showsResultsHeader());
    window.setSearchText(QString());
    QVERIFY(!window.showsResultsHeader());
    QVERIFY(!window.searchFocused());
    // An empty submit hides it too; clearing without a header keeps the focus.
    window.setSearchFocused(true);
    window.setSearchText(QStringLiteral("a"));
    window.setSearchText(QString());
    // The text was typed but not submitted, so there was no header to hide and the focus stays.
    // This is what sets it apart from the clearing above, where the header was showing.
    QVERIFY(window.searchFocused());
    window.submitSearch();
    QVERIFY(!window.showsResultsHeader());
    QVERIFY(!window.searchFocused());

    // A page change clears the search and with it the header.
    window.setSearchText(QStringLiteral("video"));
    window.submitSearch();
    window.selectPage(SidebarSelection::discover(DiscoverItem::featured));
    QVERIFY(!window.showsResultsHeader());
    QCOMPARE(window.searchText(), QString());

    // Appearing never leaves the field focused, once the current update is done.
    window.setSearchFocused(true);
    window.handleAppear();
    // Still focused right after the call: the window drops the focus later, from the event loop,
    // and the retry below lets that happen. Doing it at once would fail here.
    QVERIFY(window.searchFocused());
    QTRY_VERIFY(!window.searchFocused());
}

void tst_MainWindowModel::filterChoicesReportAndStore()
{
    MainWindowMachine machine;
    machine.load();
    AnalyticsTrail trail;
    MainWindowModel& window = *machine.window;
    CaskCatalogViewModel& catalog = *machine.harness;
    UserDefaults& defaults = catalog.defaults();

    QSignalSpy windows(&catalog, &CaskCatalogViewModel::recentlyAddedWindowChanged);
    // 30 days is already the window in use, so the catalogue signals no change, yet the choice is
    // reported and stored all the same. Choosing 90 then raises the signal once.
    window.selectRecentlyAddedWindow(30);
    QCOMPARE(trail.events(QStringLiteral("Filter.windowChanged")),
             (QList<QVariantMap>{{{QStringLiteral("window"), QStringLiteral("30d")}}}));
    QCOMPARE(windows.count(), 0);
    QCOMPARE(defaults.integerValue(QStringLiteral("recentlyAddedWindow")), std::optional<qint64>(30));
    window.selectRecentlyAddedWindow(90);
    QCOMPARE(windows.count(), 1);
    QCOMPARE(window.recentlyAddedWindow(), 90);
    QCOMPARE(defaults.integerValue(QStringLiteral("recentlyAddedWindow")), std::optional<qint64>(90));

    window.selectAnalyticsPeriod(static_cast<int>(AnalyticsPeriod::days30));
    QCOMPARE(trail.events(QStringLiteral("Filter.periodChanged")),
             (QList<QVariantMap>{{{QStringLiteral("period"), QStringLiteral("30d")}}}));
    // The new period's counts are fetched by a task, so the catalogue's period is read only once
    // that is done.
    QTRY_COMPARE(window.pendingTasks(), 0);
    QCOMPARE(catalog.analyticsPeriod(), AnalyticsPeriod::days30);
}

void tst_MainWindowModel::updateAllAndGreedy()
{
    MainWindowMachine machine;
    machine.load();
    AnalyticsTrail trail;
    MainWindowModel& window = *machine.window;
    LocalHomebrewService& local = *machine.harness.local;
    window.selectPage(SidebarSelection::library(LibraryItem::updates));
    // Taken before the update, since the upgrades may change which casks still need one; it is the
    // list the brew calls are compared with below.
    const QStringList tokens = window.updatableTokens();
    QCOMPARE(tokens, (QStringList{QStringLiteral("bbedit"), QStringLiteral("caffeine")}));

    window.updateAll();
    // Event values are text, so the count of two is the string "2".
    QCOMPARE(trail.events(QStringLiteral("Cask.updateAllTapped")),
             (QList<QVariantMap>{{{QStringLiteral("count"), QStringLiteral("2")}}}));
    QTRY_COMPARE(window.pendingTasks(), 0);
    // Each cask went through `brew upgrade`, one after another.
    QStringList upgraded;
    // The last argument of a brew call is the cask's token. Comparing the whole list checks the
    // order as well, and that no other call was made.
    for (const QStringList& arguments : machine.harness.local.runner->argumentLists())
        upgraded.append(arguments.last());
    QCOMPARE(upgraded, tokens);

    // Greedy: reported, set, stored; every change of it counts again.
    const qint64 revision = local.catalogStateRevision();
    window.toggleGreedyUpdates(true);
    QCOMPARE(trail.events(QStringLiteral("Filter.greedyChanged")),
             (QList<QVariantMap>{{{QStringLiteral("enabled"), QStringLiteral("true")}}}));
    QVERIFY(window.greedyUpdates());
    // The revision grows when the local state changes, which is how users of that state know to
    // count again.
    QVERIFY(local.catalogStateRevision() > revision);
    QCOMPARE(local.defaults().boolValue(QStringLiteral("greedyUpdates")), std::optional<bool>(true));
    // Greedy also lists the casks that update themselves.
    QVERIFY(window.updateAllCount() > 2);
}

void tst_MainWindowModel::updateAllFollowsThePage()
{
    // Updates are waiting before the Updates page is opened.
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;
    // The count does not depend on the page: two updates are known while Browse is showing. Only
    // the offer of Update All waits for the Updates page.
    QCOMPARE(window.updateAllCount(), 2);
    QVERIFY(!window.offersUpdateAll());
    // The signal the bar's binding listens to.
    QCOMPARE(notifySignal(window, "offersUpdateAll"), QMetaMethod::fromSignal(&MainWindowModel::offersUpdateAllChanged));
    QSignalSpy told(&window, &MainWindowModel::offersUpdateAllChanged);

    // The page alone brings Update All, and the bar hears of it.
    window.selectPage(SidebarSelection::library(LibraryItem::updates));
    QVERIFY(window.offersUpdateAll());
    QCOMPARE(told.count(), 1);
    // Nothing moved for it: not told again.
    window.setSortOption(static_cast<int>(SortOption::nameZA));
    // The new order leaves the offer true, so its signal stays silent; it is sent on a change of
    // the value, not on each change of the list.
    QCOMPARE(told.count(), 1);
    window.selectPage(SidebarSelection::library(LibraryItem::installed));
    QVERIFY(!window.offersUpdateAll());
    QCOMPARE(told.count(), 2);
}

void tst_MainWindowModel::onlyAPageChangeTakesTheListsToTheTop_data()
{
    // A row names the page to open first and the change to make there. The change picks a branch
    // in the test, where "reveal" is what remains when no other name matches.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("change");
    QTest::newRow("sort") << SidebarSelection::discover(DiscoverItem::topCharts).id() << "sort";
    QTest::newRow("search") << SidebarSelection::discover(DiscoverItem::topCharts).id() << "search";
    QTest::newRow("period") << SidebarSelection::discover(DiscoverItem::topCharts).id() << "period";
    // The choice of 30 or 90 days changes the casks of Recently Added, so this row opens that page
    // instead of Top Charts.
    QTest::newRow("window") << SidebarSelection::discover(DiscoverItem::recentlyAdded).id() << "window";
    QTest::newRow("reveal") << SidebarSelection::discover(DiscoverItem::topCharts).id() << "reveal";
}

void tst_MainWindowModel::onlyAPageChangeTakesTheListsToTheTop()
{
    QFETCH(QString, page);
    QFETCH(QString, change);
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;
    window.selectPage(page);
    const CaskListModel& list = *window.revealedCasks();
    // A copy, so it keeps the old casks while the model takes new ones.
    const QList<Cask> before = list.casks();
    QCOMPARE(notifySignal(window, "selectedPage"), QMetaMethod::fromSignal(&MainWindowModel::selectedPageChanged));
    QSignalSpy told(&window, &MainWindowModel::selectedPageChanged);

    // The same page with other casks, or more of them: the views keep their place.
    if (change == QLatin1String("sort")) {
        window.setSortOption(static_cast<int>(SortOption::nameZA));
    } else if (change == QLatin1String("search")) {
        machine.search(QStringLiteral("e"));
    } else if (change == QLatin1String("period")) {
        // The month's counts rank the casks the other way round.
        machine.reverseCounts();
        // Selecting the period fetches its counts, so they have to be reversed before this call
        // for the ranking to turn round.
        window.selectAnalyticsPeriod(static_cast<int>(AnalyticsPeriod::days30));
        QTRY_COMPARE(window.pendingTasks(), 0);
    } else if (change == QLatin1String("window")) {
        window.selectRecentlyAddedWindow(90);
    } else {
        window.revealMore();
    }
    // Makes sure the change did reach the list. Without it, a change without effect would also
    // leave the signal count at 0 and the test would pass for nothing.
    QVERIFY(list.casks() != before);
    QCOMPARE(told.count(), 0);

    // Another page: told once, when the lists already show it.
    QStringList shown;
    connect(&window, &MainWindowModel::selectedPageChanged, &window, [&] {
        // Read while the signal is being sent, as a view scrolling to its top would read them: the
        // first cask of the list and the token of the house pick. Values from the page before
        // would show up in the comparisons below.
        shown = {list.casks().isEmpty() ? QString() : list.casks().first().token,
                 window.housePick().value(QStringLiteral("token")).toString()};
    });
    window.selectPage(SidebarSelection::discover(DiscoverItem::browse));
    QCOMPARE(told.count(), 1);
    QVERIFY(!shown.last().isEmpty());
    QCOMPARE(shown.last(), window.housePick().value(QStringLiteral("token")).toString());
    window.selectPage(SidebarSelection::library(LibraryItem::installed));
    QCOMPARE(told.count(), 2);
    // Installed has no house pick, so the second text is empty, while the first is already that
    // page's own first cask.
    QCOMPARE(shown, (QStringList{machine.harness->revealedCasks().first().token, QString()}));
}

void tst_MainWindowModel::viewAllLeadsToTheSectionsPage()
{
    MainWindowMachine machine;
    machine.load();
    AnalyticsTrail trail;
    MainWindowModel& window = *machine.window;
    const QList<BrowseSection> sections = window.browseSections()->sections();
    QCOMPARE(sections.at(1).title, QStringLiteral("Recently Added"));
    // Raises the limit to 400, so that the 200 found after viewAll() shows that leaving for the
    // section's page sets it back.
    window.revealMore();
    // The index is the place in the sections list. The first section is the most popular casks,
    // and its page is Top Charts.
    window.viewAll(0);
    QCOMPARE(trail.events(QStringLiteral("Browse.viewAllTapped")),
             (QList<QVariantMap>{{{QStringLiteral("page"), QStringLiteral("topCharts")}}}));
    QCOMPARE(window.page(), SidebarSelection::discover(DiscoverItem::topCharts));
    QCOMPARE(machine.harness->revealedCount(), 200);

    // A card's category chip leads to that category without a View All event.
    window.selectCategory(QStringLiteral("video"));
    QCOMPARE(window.page(), SidebarSelection::category(QStringLiteral("video")));
    QCOMPARE(count(trail, QStringLiteral("Browse.viewAllTapped")), 1);
}

void tst_MainWindowModel::viewModeIsStoredAndPublishedWhileFocused()
{
    MainWindowMachine machine;
    AnalyticsTrail trail;
    MainWindowModel& window = *machine.window;
    FocusedValues& focused = machine.focusedValues;
    UserDefaults& defaults = machine.harness->defaults();
    QCOMPARE(window.viewMode(), ViewMode::grid);
    QVERIFY(!focused.catalogViewMode() && !focused.sidebarVisibility());

    // Focused: the menu's bindings act on this window.
    window.setWindowActive(true);
    // The window publishes its bindings only while it is active; before and after that the focused
    // values are empty and a menu has to cope with having none.
    QVERIFY(focused.catalogViewMode() && focused.sidebarVisibility());
    focused.catalogViewMode()->set(ViewMode::list);
    QCOMPARE(window.viewMode(), ViewMode::list);
    QCOMPARE(defaults.stringValue(MainWindowModel::viewModeKey), std::optional(QStringLiteral("list")));
    QCOMPARE(trail.events(QStringLiteral("View.modeChanged")),
             (QList<QVariantMap>{{{QStringLiteral("mode"), QStringLiteral("list")}}}));
    // Setting the mode already in use is no change, so the event count stays at 1.
    focused.catalogViewMode()->set(ViewMode::list);
    QCOMPARE(count(trail, QStringLiteral("View.modeChanged")), 1);
    // The grid/list switch goes the same way.
    window.setViewModeRawValue(QStringLiteral("grid"));
    // The binding reads the window's present mode on each get(), so it shows a change made
    // elsewhere.
    QCOMPARE(focused.catalogViewMode()->get(), ViewMode::grid);
    QCOMPARE(count(trail, QStringLiteral("View.modeChanged")), 2);

    focused.sidebarVisibility()->set(SidebarVisibility::detailOnly);
    QVERIFY(!window.sidebarVisible());
    QCOMPARE(focused.sidebarVisibility()->get(), SidebarVisibility::detailOnly);

    // Another window in front: nothing to act on.
    window.setWindowActive(false);
    QVERIFY(!focused.catalogViewMode() && !focused.sidebarVisibility());

    // A stored text that is no view mode counts as none.
    defaults.setValue(MainWindowModel::viewModeKey, QStringLiteral("cards"));
    QCOMPARE(window.viewMode(), ViewMode::grid);
}

void tst_MainWindowModel::startsInTheStoredViewModeWithoutAnEvent_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<ViewMode>("defaultMode");
    QTest::addColumn<ViewMode>("expected");
    // An invalid QVariant stands for a key without a value, so the default decides.
    QTest::newRow("nothing stored") << QVariant() << ViewMode::grid << ViewMode::grid;
    QTest::newRow("grid") << QVariant(QStringLiteral("grid")) << ViewMode::grid << ViewMode::grid;
    QTest::newRow("list") << QVariant(QStringLiteral("list")) << ViewMode::grid << ViewMode::list;
    // The default differs from the stored mode here, which proves that the stored one wins.
    QTest::newRow("grid over a list default") << QVariant(QStringLiteral("grid")) << ViewMode::list << ViewMode::grid;
    // The stored text has to match exactly: "List" with a capital is not "list", so the default of
    // grid stands.
    QTest::newRow("no view mode") << QVariant(QStringLiteral("List")) << ViewMode::grid << ViewMode::grid;
    // A number is not read as the position of a mode; the default is used.
    QTest::newRow("not text") << QVariant(2) << ViewMode::list << ViewMode::list;
}

void tst_MainWindowModel::startsInTheStoredViewModeWithoutAnEvent()
{
    QFETCH(QVariant, stored);
    QFETCH(ViewMode, defaultMode);
    QFETCH(ViewMode, expected);
    MainWindowMachine machine;
    machine.load();
    // The machine's own window would report the stored value as a change.
    machine.window.reset();
    AnalyticsTrail trail;
    // As the next start finds what an earlier one stored.
    machine.harness->defaults().setValue(MainWindowModel::viewModeKey, stored);
    MainWindowDependencies dependencies;
    // The timer and the activation can be handed on because the machine's own window, which used
    // them, is already gone.
    dependencies.searchSignalTimer = machine.searchSignalTimer;
    dependencies.activation = machine.activation;
    MainWindowModel window(*machine.harness, defaultMode, dependencies);

    QCOMPARE(window.viewMode(), expected);
    QCOMPARE(window.viewModeRawValue(), rawValue(expected));
    // A list shows one cask a row; a grid as many cards as fit.
    QCOMPARE(window.revealedCasks()->columns() == 1, expected == ViewMode::list);
    QCOMPARE(count(trail, QStringLiteral("View.modeChanged")), 0);

    // Only a change made after the start is reported.
    const ViewMode other = expected == ViewMode::list ? ViewMode::grid : ViewMode::list;
    // The opposite of the starting mode, so it is a real change in every row and gives exactly one
    // event.
    window.setViewMode(other);
    QCOMPARE(window.viewMode(), other);
    QCOMPARE(trail.events(QStringLiteral("View.modeChanged")),
             (QList<QVariantMap>{{{QStringLiteral("mode"), rawValue(other)}}}));
}

void tst_MainWindowModel::activationRefreshesOnlyAStaleCatalogue()
{
    MainWindowMachine machine;
    MainWindowModel& window = *machine.window;
    // Before any load: nothing.
    machine.activation->activate();
    // With nothing loaded there is no catalogue to go stale, so coming back to the app does not
    // stand in for the first load.
    QTRY_COMPARE(window.pendingTasks(), 0);
    QCOMPARE(machine.client->catalogueFetches, 0);

    window.startLoad();
    QTRY_COMPARE(window.pendingTasks(), 0);
    QCOMPARE(machine.client->catalogueFetches, 1);
    // One second short of an hour the catalogue still counts as fresh. One more second makes 3600
    // and the next activation fetches, so the limit itself is already stale. The age runs from the
    // load: the activation in between does not restart it.
    machine.harness.clock.advance(3599);
    machine.activation->activate();
    QTRY_COMPARE(window.pendingTasks(), 0);
    QCOMPARE(machine.client->catalogueFetches, 1);
    machine.harness.clock.advance(1);
    machine.activation->activate();
    QTRY_COMPARE(window.pendingTasks(), 0);
    QCOMPARE(machine.client->catalogueFetches, 2);
}

void tst_MainWindowModel::turningAdoptAppsOffLeavesItsPage()
{
    MainWindowMachine machine;
    machine.load();
    MainWindowModel& window = *machine.window;
    window.selectPage(SidebarSelection::library(LibraryItem::adopt));
    // Written to the defaults, not told to the window, which has to watch the key. The page is
    // already Installed when setValue() returns, as nothing is awaited.
    machine.harness->defaults().setValue(SidebarModel::showAdoptAppsKey, false);
    QCOMPARE(window.page(), SidebarSelection::library(LibraryItem::installed));
    QCOMPARE(window.pageTitle(), QStringLiteral("Installed"));
}

void tst_MainWindowModel::retryAfterAFailedLoad()
{
    MainWindowMachineOptions options;
    // Set in the options, so the client fails from the first fetch on.
    options.failing = true;
    MainWindowMachine machine(options);
    MainWindowModel& window = *machine.window;
    machine.load();
    QCOMPARE(window.detailContent(), DetailContent::error);
    QVERIFY(!window.errorMessage().isEmpty());

    // The client reads the flag at each fetch, so the retry can succeed on the same window.
    machine.client->failing = false;
    // The fixture answers at once, so the load may be over before the call returns.
    QList<DetailContent> shown;
    // Notes the state at each signal, which catches a loading state too short for a look after the
    // call to find.
    QObject::connect(&window, &MainWindowModel::pageStateChanged, &window,
                     [&] { shown.append(window.detailContent()); });
    window.retryCatalogFetch();
    QTRY_COMPARE(window.detailContent(), DetailContent::catalog);
    QVERIFY(shown.contains(DetailContent::loading));
    QCOMPARE(window.filteredCount(), 312);
}

QTEST_MAIN(tst_MainWindowModel)
#include "tst_MainWindowModel.moc"
