/*
 * Tests the catalogue view model from outside: each test sets casks, a page, a sort, a search,
 * counts or service data, then reads the resulting lists, the signals sent and the counters of
 * what was computed. CatalogModelHarness supplies the services, a clock and a search timer that
 * ends when told to, while GatedAnalyticsClient holds install-count requests open so that their
 * order can be chosen. Stored settings and built-in dates have to be in place before start()
 * builds the model. Spies are attached after the set-up, so that they count the step under test.
 */
#include "catalog_model/CaskCatalogViewModel.h"

#include "CatalogModelHarness.h"

#include "homebrew/DeferredEvent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QtTest>

#include <deque>

using namespace tarnova;
using test::CatalogModelHarness;
using test::catalogCask;
using test::tokensOf;
using test::waitForTask;

namespace {

// Names and tokens sort differently: "Mozilla Firefox" puts firefox after iterm2 by name, though
// it comes first by token. Two casks share "Terminal emulator", so a search for "term" finds a
// pair. Every call builds a new list that is equal to the last.
QList<Cask> sampleCatalogue()
{
    return {catalogCask(QStringLiteral("firefox"), QStringLiteral("Mozilla Firefox"), QStringLiteral("Web browser")),
            catalogCask(QStringLiteral("iterm2"), QStringLiteral("iTerm2"), QStringLiteral("Terminal emulator")),
            catalogCask(QStringLiteral("alacritty"), QStringLiteral("Alacritty"), QStringLiteral("Terminal emulator")),
            catalogCask(QStringLiteral("zed"), QStringLiteral("Zed"), QStringLiteral("Code editor"))};
}

// The two categories are fixed and the mappings vary, so a test can apply new category data that
// places no cask at all by passing an empty mapping.
CaskCategoryData categoryData(const QString& generatedDate, const TokenCategoryMappings& mappings)
{
    CaskCategoryData data;
    data.version = 1;
    data.generatedDate = generatedDate;
    data.categories = {{QStringLiteral("browsers"), {QStringLiteral("Browsers"), QStringLiteral("globe")}},
                       {QStringLiteral("developer-tools"), {QStringLiteral("Developer Tools"), QStringLiteral("hammer")}}};
    data.tokenToCategory = mappings;
    return data;
}

// Counts are text, as in "12,345"; installCountsByToken turns them into numbers where a test needs
// them.
CaskAnalyticsResponse analytics(std::initializer_list<std::pair<const char*, const char*>> items)
{
    CaskAnalyticsResponse response;
    for (const auto& [token, count] : items)
        response.items.append({QString::fromLatin1(token), QString::fromLatin1(count)});
    return response;
}

// Answers install-count requests only when the test lets each one finish.
class GatedAnalyticsClient final : public BrewAPIClientProtocol {
public:
    struct Request {
        AnalyticsPeriod period = AnalyticsPeriod::days365;
        DeferredEvent gate;
        // Left empty, the request fails with a timeout once its gate opens.
        std::optional<CaskAnalyticsResponse> answer;
    };

    // Answers at once with no casks; these tests hand the model its catalogue through setCasks.
    QCoro::Task<QList<Cask>> fetchCasks(CancellationToken) override { co_return QList<Cask>(); }
    // A QCoro task runs up to its first suspension when called, so the request is recorded before
    // the caller gets its task back. It then waits at the gate until finish() is called.
    QCoro::Task<CaskAnalyticsResponse> fetchAnalytics(AnalyticsPeriod period, CancellationToken) override
    {
        // Each request is its own heap object, so this reference stays valid across the wait while
        // later requests are appended.
        Request& request = *requests.emplace_back(std::make_unique<Request>());
        request.period = period;
        co_await request.gate.wait();
        if (!request.answer)
            throw URLError(URLError::timedOut);
        co_return *request.answer;
    }

    // Lets the request finish with the response, or fail without one.
    void finish(qsizetype index, std::optional<CaskAnalyticsResponse> answer)
    {
        // The answer goes in before the gate opens, because the resumed coroutine reads it
        // straight away. The index counts requests in order of arrival from 0, and at() throws for
        // one that was never made.
        requests.at(size_t(index))->answer = std::move(answer);
        requests.at(size_t(index))->gate.fire();
    }

    std::deque<std::unique_ptr<Request>> requests;
};

// An "added_dates.json" generated at `generated` that dates the first
// `dated` casks "c00", "c01", ... on a day long past, and the casks named in
// `recent` ("c01=2026-12-01") on their day.
QByteArray addedDatesDocument(const QString& generated, int dated, const QStringList& recent)
{
    QJsonObject dates;
    // The number is padded to two digits, so `dated` = 19 gives "c00" to "c18", matching the
    // tokens of the test's catalogue.
    for (int i = 0; i < dated; ++i)
        dates.insert(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("2024-01-01"));
    // Inserted second, so a recent day replaces the old date of a cask already listed. With 19
    // dated casks, "c01=2026-12-01" changes one date and the document still covers 19; with none
    // dated, it adds an entry.
    for (const QString& entry : recent)
        dates.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                     {QStringLiteral("generatedDate"), generated},
                                     {QStringLiteral("tokenAddedDates"), dates}})
        .toJson();
}

} // namespace

class tst_CaskCatalogViewModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsAreReadAtConstruction_data();
    void settingsAreReadAtConstruction();
    void viewsCanBindEveryObservableField();
    void searchWaitsForTheLastKeystroke();
    void equalSearchTextRestartsTheWait();
    void clearedSearchIsAppliedAtOnce();
    void zeroIntervalAppliesAtOnce();
    void pageChoosesItsSort_data();
    void pageChoosesItsSort();
    void samePageChangesNothing();
    void pageChangeIsReportedWhenSettled();
    void sortAndSearchRevealTheFirstCasksAgain();
    void equalCatalogueStillRaisesTheRevision();
    void projectionsAreComputedOncePerKey();
    void filteredCacheDropsTheLeastRecentlyUsed();
    void typingLeavesTheFilteredCacheAlone();
    void projectionSignalsFollowTheirInputs();
    void librarySnapshotFollowsScans();
    void localStateOfACaskOutsideTheCatalogue();
    void adoptIgnoredCasksFollowTheList();
    void downloadCountTexts_data();
    void downloadCountTexts();
    void heldPeriodIsSelectedWithoutRequest();
    void latestPeriodRequestWins();
    void failedPeriodRequestFallsBack_data();
    void failedPeriodRequestFallsBack();
    void browseSectionsAndCategoryPresentations();
    void recentlyAddedTrustsOnlyAListThatCoversTheCatalogue_data();
    void recentlyAddedTrustsOnlyAListThatCoversTheCatalogue();
};

void tst_CaskCatalogViewModel::settingsAreReadAtConstruction_data()
{
    // QVariant columns let a row hold an absent value or one of the wrong type.
    QTest::addColumn<QVariant>("storedPeriod");
    QTest::addColumn<QVariant>("storedWindow");
    QTest::addColumn<AnalyticsPeriod>("period");
    QTest::addColumn<RecentlyAddedWindow>("window");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << AnalyticsPeriod::days365
                                    << RecentlyAddedWindow::days30;
    QTest::newRow("30 days, 90 days") << QVariant(QStringLiteral("30d")) << QVariant(90) << AnalyticsPeriod::days30
                                      << RecentlyAddedWindow::days90;
    QTest::newRow("90 days, 60 days") << QVariant(QStringLiteral("90d")) << QVariant(60) << AnalyticsPeriod::days90
                                      << RecentlyAddedWindow::days60;
    // Values of the right type that name no known period or window fall back to the same defaults
    // as nothing stored.
    QTest::newRow("unknown values") << QVariant(QStringLiteral("7d")) << QVariant(45) << AnalyticsPeriod::days365
                                    << RecentlyAddedWindow::days30;
    // Neither value is converted: the number 30 is not read as "30d", nor the text "60" as 60.
    QTest::newRow("wrong types") << QVariant(30) << QVariant(QStringLiteral("60")) << AnalyticsPeriod::days365
                                 << RecentlyAddedWindow::days30;
}

void tst_CaskCatalogViewModel::settingsAreReadAtConstruction()
{
    QFETCH(QVariant, storedPeriod);
    QFETCH(QVariant, storedWindow);
    QFETCH(AnalyticsPeriod, period);
    QFETCH(RecentlyAddedWindow, window);
    CatalogModelHarness harness;
    // Written before start(), since the model reads both settings while it is being constructed.
    harness.local.defaults.setValue(QStringLiteral("analyticsPeriod"), storedPeriod);
    harness.local.defaults.setValue(QStringLiteral("recentlyAddedWindow"), storedWindow);
    CaskCatalogViewModel& model = harness.start();
    QCOMPARE(model.analyticsPeriod(), period);
    QCOMPARE(model.recentlyAddedWindow(), window);
    // Loads nothing by itself.
    QVERIFY(model.casks().isEmpty());
    QVERIFY(!model.isLoading());
    QCOMPARE(model.lastLoadedAt(), std::nullopt);
    QCOMPARE(model.selectedSidebar(), SidebarSelection::discover(DiscoverItem::browse));
    // 200 is the initial number of revealed casks, and the number that other tests expect after a
    // reset.
    QCOMPARE(model.revealedCount(), 200);
    QCOMPARE(model.searchDebounceInterval(), std::chrono::milliseconds(200));
}

void tst_CaskCatalogViewModel::viewsCanBindEveryObservableField()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setCasks(sampleCatalogue());
    const QMetaObject* meta = model.metaObject();
    // Starting at propertyOffset() skips what QObject itself declares, such as objectName. A
    // property added to the model is covered without a change here.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // A binding can follow a property only through its notify signal, and a value whose type
        // the meta-object system cannot handle would read as invalid.
        QVERIFY2(property.hasNotifySignal(), property.name());
        QVERIFY2(property.read(&model).isValid(), property.name());
    }
    QCOMPARE(model.property("selectedSidebar").value<SidebarSelection>(), model.selectedSidebar());
    QCOMPARE(tokensOf(model.property("filteredCasks").value<QList<Cask>>()), tokensOf(model.casks()));
    // Writing through the property must have the full effect of the setter, so choosing Updates
    // also brings its A to Z sort.
    QVERIFY(model.setProperty("selectedSidebar", QVariant::fromValue(SidebarSelection::library(LibraryItem::updates))));
    QCOMPARE(model.sortOption(), SortOption::nameAZ);
    QVERIFY(model.setProperty("searchText", QStringLiteral("zed")));
    QCOMPARE(model.searchText(), QStringLiteral("zed"));
}

void tst_CaskCatalogViewModel::searchWaitsForTheLastKeystroke()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    QSignalSpy applied(&model, &CaskCatalogViewModel::appliedSearchTextChanged);
    model.setSearchText(QStringLiteral("f"));
    model.setSearchText(QStringLiteral("fi"));
    // Each keystroke hands the timer the model's interval anew, while the applied text stays
    // empty.
    QCOMPARE(harness.timer->lastInterval, std::chrono::milliseconds(200));
    QCOMPARE(model.appliedSearchText(), QString());
    QCOMPARE(applied.count(), 0);
    model.setSearchText(QStringLiteral("fir"));
    harness.timer->fire();
    // The text held when the wait ends, not the one that started it.
    QCOMPARE(model.appliedSearchText(), QStringLiteral("fir"));
    QCOMPARE(applied.count(), 1);
    // Three keystrokes start three waits, each replacing the one before, so a single firing
    // applies the text once.
    QCOMPARE(harness.timer->starts, 3);
}

// Setting the same text again sends no change signal, but it still counts as a keystroke and
// starts the wait over.
void tst_CaskCatalogViewModel::equalSearchTextRestartsTheWait()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setSearchText(QStringLiteral("zed"));
    QSignalSpy typed(&model, &CaskCatalogViewModel::searchTextChanged);
    model.setSearchText(QStringLiteral("zed"));
    QCOMPARE(typed.count(), 0);
    QCOMPARE(harness.timer->starts, 2);
    QVERIFY(harness.timer->isActive());
}

void tst_CaskCatalogViewModel::clearedSearchIsAppliedAtOnce()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    QSignalSpy applied(&model, &CaskCatalogViewModel::appliedSearchTextChanged);
    model.setSearchText(QStringLiteral("z"));
    // Clearing cancels the wait for "z". The applied text was empty all along, so nothing is
    // signalled.
    model.setSearchText(QString());
    QVERIFY(!harness.timer->isActive());
    QCOMPARE(applied.count(), 0);
    QCOMPARE(model.appliedSearchText(), QString());

    model.setSearchText(QStringLiteral("zed"));
    harness.timer->fire();
    model.setSearchText(QString());
    QCOMPARE(model.appliedSearchText(), QString());
    // One signal for applying "zed" and one for clearing it; the second came without the timer
    // firing.
    QCOMPARE(applied.count(), 2);
}

void tst_CaskCatalogViewModel::zeroIntervalAppliesAtOnce()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setSearchDebounceInterval(std::chrono::milliseconds(0));
    model.setSearchText(QStringLiteral("zed"));
    QCOMPARE(model.appliedSearchText(), QStringLiteral("zed"));
    // With a zero interval the timer is bypassed altogether, which other tests use to apply a
    // search in one call.
    QCOMPARE(harness.timer->starts, 0);
}

void tst_CaskCatalogViewModel::pageChoosesItsSort_data()
{
    QTest::addColumn<SidebarSelection>("from");
    QTest::addColumn<SortOption>("sort");
    QTest::addColumn<SidebarSelection>("to");
    QTest::addColumn<SortOption>("expected");
    const auto browse = SidebarSelection::discover(DiscoverItem::browse);
    const auto installed = SidebarSelection::library(LibraryItem::installed);
    const auto recent = SidebarSelection::discover(DiscoverItem::recentlyAdded);
    // An install-date order has no place on Browse, so the page falls back to most popular. The
    // rows leaving Recently Added do the same with newest and oldest.
    QTest::newRow("installed to browse") << installed << SortOption::recentlyInstalled << browse
                                         << SortOption::mostPopular;
    // A name order suits any catalogue list, so it is carried along to the next one.
    QTest::newRow("browse Z-A to a category keeps it")
        << browse << SortOption::nameZA << SidebarSelection::category(QStringLiteral("games")) << SortOption::nameZA;
    QTest::newRow("browse A-Z to featured keeps it") << browse << SortOption::nameAZ
                                                     << SidebarSelection::discover(DiscoverItem::featured)
                                                     << SortOption::nameAZ;
    QTest::newRow("recently added to top charts") << recent << SortOption::newest
                                                  << SidebarSelection::discover(DiscoverItem::topCharts)
                                                  << SortOption::mostPopular;
    QTest::newRow("oldest to shelf setup") << recent << SortOption::oldest << SidebarSelection::shelfSetup()
                                           << SortOption::mostPopular;
    // Updates and Adopt impose A to Z, even over a name order the user picked.
    QTest::newRow("to updates, whatever the sort") << browse << SortOption::nameZA
                                                   << SidebarSelection::library(LibraryItem::updates)
                                                   << SortOption::nameAZ;
    QTest::newRow("to adopt") << recent << SortOption::oldest << SidebarSelection::library(LibraryItem::adopt)
                              << SortOption::nameAZ;
    QTest::newRow("to installed") << browse << SortOption::nameAZ << installed << SortOption::recentlyInstalled;
    // Installed and Recently Added each bring a date order of their own, whatever was chosen
    // before.
    QTest::newRow("to recently added") << browse << SortOption::nameAZ << recent << SortOption::newest;
    QTest::newRow("newest to maintenance") << recent << SortOption::newest << SidebarSelection::maintenance()
                                           << SortOption::mostPopular;
}

void tst_CaskCatalogViewModel::pageChoosesItsSort()
{
    QFETCH(SidebarSelection, from);
    QFETCH(SortOption, sort);
    QFETCH(SidebarSelection, to);
    QFETCH(SortOption, expected);
    // The rule is checked on its own first, then through the model, which must also reset the
    // search and the reveal.
    QCOMPARE(sortOptionForPage(to, sort), expected);

    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    // Applies the search at once, so the page change has an applied text to clear and not just a
    // typed one.
    model.setSearchDebounceInterval(std::chrono::milliseconds(0));
    // The page is set before the sort, because selecting a page picks a sort and would overwrite
    // the one from the row.
    model.setSelectedSidebar(from);
    model.setSortOption(sort);
    model.setSearchText(QStringLiteral("term"));
    model.setRevealedCount(600);
    model.setSelectedSidebar(to);
    QCOMPARE(model.sortOption(), expected);
    QCOMPARE(model.searchText(), QString());
    QCOMPARE(model.appliedSearchText(), QString());
    QCOMPARE(model.revealedCount(), 200);
}

void tst_CaskCatalogViewModel::samePageChangesNothing()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    // Z to A is not the order Installed chooses for itself, so running the page change again would
    // show up as a different sort.
    model.setSelectedSidebar(SidebarSelection::library(LibraryItem::installed));
    model.setSortOption(SortOption::nameZA);
    model.setSearchText(QStringLiteral("term"));
    harness.timer->fire();
    model.setRevealedCount(400);
    QSignalSpy pages(&model, &CaskCatalogViewModel::selectedSidebarChanged);
    // Selecting the current page returns without resetting the sort, the search or the revealed
    // count.
    model.setSelectedSidebar(SidebarSelection::library(LibraryItem::installed));
    QCOMPARE(pages.count(), 0);
    QCOMPARE(model.sortOption(), SortOption::nameZA);
    QCOMPARE(model.appliedSearchText(), QStringLiteral("term"));
    QCOMPARE(model.revealedCount(), 400);
}

void tst_CaskCatalogViewModel::pageChangeIsReportedWhenSettled()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setSearchText(QStringLiteral("term"));
    harness.timer->fire();
    // The sort, the search and the revealed count all start away from what Top Charts will set, so
    // each has to change.
    model.setSortOption(SortOption::oldest);
    model.setRevealedCount(800);

    QSignalSpy applied(&model, &CaskCatalogViewModel::appliedSearchTextChanged);
    QSignalSpy revealed(&model, &CaskCatalogViewModel::revealedCountChanged);
    QSignalSpy filtered(&model, &CaskCatalogViewModel::filteredCasksChanged);
    QList<SortOption> sortsSeen;
    // Reading the sort inside the slot records what an observer sees at the moment of the signal,
    // not after the setter has returned.
    connect(&model, &CaskCatalogViewModel::selectedSidebarChanged, this,
            [&] { sortsSeen.append(model.sortOption()); });
    model.setSelectedSidebar(SidebarSelection::discover(DiscoverItem::topCharts));
    // Observers of the page already see the sort and the search that go with it.
    QCOMPARE(sortsSeen, QList<SortOption>{SortOption::mostPopular});
    // The page, sort, search and revealed count move together, yet the filtered list is announced
    // once and not once for each cause.
    QCOMPARE(applied.count(), 1);
    QCOMPARE(revealed.count(), 1);
    QCOMPARE(filtered.count(), 1);
}

void tst_CaskCatalogViewModel::sortAndSearchRevealTheFirstCasksAgain()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setRevealedCount(400);
    // Most popular is already the sort, so this is no change and the 400 revealed casks stay.
    model.setSortOption(SortOption::mostPopular);
    QCOMPARE(model.revealedCount(), 400);
    model.setSortOption(SortOption::nameAZ);
    QCOMPARE(model.revealedCount(), 200);

    model.setRevealedCount(400);
    model.setSearchText(QStringLiteral("zed"));
    // Typing leaves the list as it was, so the count is kept until the search is applied.
    QCOMPARE(model.revealedCount(), 400);
    harness.timer->fire();
    QCOMPARE(model.revealedCount(), 200);
}

void tst_CaskCatalogViewModel::equalCatalogueStillRaisesTheRevision()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setCasks(sampleCatalogue());
    QSignalSpy casks(&model, &CaskCatalogViewModel::casksChanged);
    QSignalSpy revisions(&model, &CaskCatalogViewModel::catalogRevisionChanged);
    // A second, equal list: casksChanged compares the contents and stays silent, while the
    // revision counts the assignment.
    model.setCasks(sampleCatalogue());
    QCOMPARE(casks.count(), 0);
    QCOMPARE(revisions.count(), 1);
    QCOMPARE(model.catalogRevision(), qint64(2));
    // Counts can affect the lists, so storing them raises the revision too, even when the table is
    // empty.
    model.storeInstallCounts(AnalyticsPeriod::days30, {});
    QCOMPARE(model.catalogRevision(), qint64(3));
}

void tst_CaskCatalogViewModel::projectionsAreComputedOncePerKey()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setCasks(sampleCatalogue());
    // Holds what the model's counters should read. Each step adds just the projections that had to
    // be built again, so one computed needlessly fails the comparison.
    CatalogProjectionComputations expected;

    const QList<Cask> first = model.filteredCasks();
    QCOMPARE(model.filteredCasks(), first);
    model.browseSections();
    model.browseSections();
    model.categoryPresentationsByToken();
    model.librarySnapshot(model.libraryCacheKey());
    // Two reads of the lists and sections cost one computation each, and the explicit snapshot
    // request finds the one already built for them.
    expected.library = expected.filtered = expected.browse = expected.categoryPresentations = 1;
    QCOMPARE(model.computations(), expected);

    // Another sort: one new list (and the name ranks); the snapshot is held.
    model.setSortOption(SortOption::nameAZ);
    // Ordered by display name without regard to case: "iTerm2" comes before "Mozilla Firefox" and
    // "Zed".
    QCOMPARE(tokensOf(model.filteredCasks()), (QStringList{"alacritty", "iterm2", "firefox", "zed"}));
    ++expected.filtered;
    ++expected.nameRanks;
    QCOMPARE(model.computations(), expected);
    // The list for the earlier sort is still in the cache, so switching back computes nothing.
    model.setSortOption(SortOption::mostPopular);
    QCOMPARE(model.filteredCasks(), first);
    QCOMPARE(model.computations(), expected);

    // A rescan moves the library and the lists built on it, not the sections.
    harness.local->setGreedyUpdates(true);
    // Projections are built on reading, so the reads come before the counters are compared. All
    // three are read to show that the sections and presentations were not rebuilt.
    model.filteredCasks();
    model.browseSections();
    model.categoryPresentationsByToken();
    ++expected.library;
    ++expected.filtered;
    QCOMPARE(model.computations(), expected);

    // New category data moves everything but the search keys and name ranks.
    harness.categories->applyCategoryData(categoryData(QStringLiteral("2026-01-01"), {}));
    model.filteredCasks();
    model.browseSections();
    model.categoryPresentationsByToken();
    ++expected.library;
    ++expected.filtered;
    ++expected.browse;
    ++expected.categoryPresentations;
    // The sort is by popularity here, so the name ranks are not asked for and their counter stays
    // put.
    QCOMPARE(model.computations(), expected);

    // An equal catalogue is a new revision all the same.
    model.setCasks(sampleCatalogue());
    model.setSortOption(SortOption::nameZA);
    model.filteredCasks();
    model.browseSections();
    ++expected.library;
    ++expected.filtered;
    // Category presentations are not read after this change, so their counter does not move
    // although their input did.
    ++expected.browse;
    // The ranks built for A to Z belonged to the previous revision, so Z to A needs new ones.
    ++expected.nameRanks;
    QCOMPARE(model.computations(), expected);
}

void tst_CaskCatalogViewModel::filteredCacheDropsTheLeastRecentlyUsed()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setCasks(sampleCatalogue());
    // Without a wait, every search below is applied by the time the list is read.
    model.setSearchDebounceInterval(std::chrono::milliseconds(0));
    // Reading the list is what computes an entry and stores it; setting the text alone would leave
    // the cache untouched.
    const auto search = [&](int i) {
        model.setSearchText(QStringLiteral("q%1").arg(i));
        model.filteredCasks();
    };
    for (int i = 0; i < 16; ++i)
        search(i);
    // Sixteen texts make sixteen entries, which is as many as the cache holds. The list for the
    // empty search was never read and takes no place.
    QCOMPARE(model.computations().filtered, 16);
    // Using the oldest entry keeps it; the seventeenth key pushes out the next oldest.
    search(0);
    // "q0" has just been used, so "q1" is the entry that makes room for "q16".
    search(16);
    QCOMPARE(model.computations().filtered, 17);
    search(0);
    // No new computation, so "q0" was still held.
    QCOMPARE(model.computations().filtered, 17);
    search(1);
    // "q1" had been dropped and is computed again, which raises the count from 17 to 18.
    QCOMPARE(model.computations().filtered, 18);
    // The search keys are built once for all of them.
    QCOMPARE(model.computations().searchKeys, 1);
}

void tst_CaskCatalogViewModel::typingLeavesTheFilteredCacheAlone()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setCasks(sampleCatalogue());
    model.filteredCasks();
    QSignalSpy filtered(&model, &CaskCatalogViewModel::filteredCasksChanged);
    model.setSearchText(QStringLiteral("term"));
    QCOMPARE(filtered.count(), 0);
    // The typed text is not applied yet, so the full list comes back from the cache.
    QCOMPARE(tokensOf(model.filteredCasks()), tokensOf(sampleCatalogue()));
    QCOMPARE(model.computations().filtered, 1);
    harness.timer->fire();
    QCOMPARE(filtered.count(), 1);
    // Both match through "Terminal emulator". With no install counts to rank them, they keep the
    // order of the catalogue.
    QCOMPARE(tokensOf(model.filteredCasks()), (QStringList{"iterm2", "alacritty"}));
}

void tst_CaskCatalogViewModel::projectionSignalsFollowTheirInputs()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    QSignalSpy library(&model, &CaskCatalogViewModel::librarySnapshotChanged);
    QSignalSpy filtered(&model, &CaskCatalogViewModel::filteredCasksChanged);
    QSignalSpy revealed(&model, &CaskCatalogViewModel::revealedCasksChanged);
    QSignalSpy browse(&model, &CaskCatalogViewModel::browseSectionsChanged);
    QSignalSpy presentations(&model, &CaskCatalogViewModel::categoryPresentationsChanged);
    QSignalSpy counts(&model, &CaskCatalogViewModel::downloadCountsChanged);
    // Returns the counts since the last call and clears the spies, so each step starts from zero.
    // The numbers stand for library, filtered, revealed, browse, presentations and counts, in that
    // order.
    const auto counted = [&] {
        QList<int> each{int(library.count()), int(filtered.count()), int(revealed.count()), int(browse.count()),
                        int(presentations.count()), int(counts.count())};
        for (QSignalSpy* spy : {&library, &filtered, &revealed, &browse, &presentations, &counts})
            spy->clear();
        return each;
    };

    model.setRevealedCount(400);
    // Revealing more casks changes how much of the list is shown, not the list itself.
    QCOMPARE(counted(), (QList<int>{0, 0, 1, 0, 0, 0}));
    model.setSortOption(SortOption::nameAZ);
    // The new sort also resets the revealed count from 400 to 200, yet the revealed casks are
    // announced once.
    QCOMPARE(counted(), (QList<int>{0, 1, 1, 0, 0, 0}));
    harness.local->setGreedyUpdates(true);
    // The update setting feeds the library, and the filtered list is built on the library;
    // sections and categories are not.
    QCOMPARE(counted(), (QList<int>{1, 1, 1, 0, 0, 0}));
    harness.categories->applyCategoryData(categoryData(QStringLiteral("2026-01-01"), {}));
    QCOMPARE(counted(), (QList<int>{1, 1, 1, 1, 1, 0}));
    model.setRecentlyAddedWindow(RecentlyAddedWindow::days90);
    // The window decides the Recently Added list and its browse section, but nothing about what is
    // installed.
    QCOMPARE(counted(), (QList<int>{0, 1, 1, 1, 0, 0}));
    model.setCasks(sampleCatalogue());
    // A new catalogue is an input to all six.
    QCOMPARE(counted(), (QList<int>{1, 1, 1, 1, 1, 1}));
    // The selected period counts only on Top Charts.
    model.assignAnalyticsPeriod(AnalyticsPeriod::days30);
    QCOMPARE(counted(), (QList<int>{0, 1, 1, 0, 0, 0}));
    model.setSelectedSidebar(SidebarSelection::discover(DiscoverItem::topCharts));
    // Entering Top Charts switches the download texts from the year to the selected period, so
    // they are announced now and were not when the period changed on Browse.
    QCOMPARE(counted(), (QList<int>{0, 1, 1, 0, 0, 1}));
}

void tst_CaskCatalogViewModel::librarySnapshotFollowsScans()
{
    CatalogModelHarness harness;
    auto scanner = std::make_shared<test::HeldScanner>();
    scanner->next = test::snapshotWith({test::installed(QStringLiteral("iterm2"), QStringLiteral("3.5"))});
    // The scanner goes in through the adjust callback because the service is given its
    // dependencies when it is created.
    CaskCatalogViewModel& model = harness.start({}, [&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    model.setCasks(sampleCatalogue());
    // Nothing has been scanned yet, so the snapshot is empty even though the catalogue is loaded.
    QVERIFY(model.librarySnapshot().installedCasks.isEmpty());
    QSignalSpy library(&model, &CaskCatalogViewModel::librarySnapshotChanged);
    waitForTask(harness.local->refresh());
    // One finished scan gives one signal, however much the scan found.
    QCOMPARE(library.count(), 1);
    // Asking with the current key gives the snapshot of the scan that has just finished.
    QCOMPARE(tokensOf(model.librarySnapshot(model.libraryCacheKey()).installedCasks), QStringList{"iterm2"});
    QCOMPARE(model.localState(sampleCatalogue()[1]).installationSource, CaskInstallationSource::homebrew);

    model.setSelectedSidebar(SidebarSelection::library(LibraryItem::installed));
    // The page lists what the scan found, so a cask of the catalogue that is not installed is left
    // out.
    QCOMPARE(tokensOf(model.filteredCasks()), QStringList{"iterm2"});
}

void tst_CaskCatalogViewModel::localStateOfACaskOutsideTheCatalogue()
{
    CatalogModelHarness harness;
    auto scanner = std::make_shared<test::HeldScanner>();
    scanner->next = test::snapshotWith({test::installed(QStringLiteral("stray"), QStringLiteral("1.0"))});
    CaskCatalogViewModel& model = harness.start({}, [&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    waitForTask(harness.local->refresh());
    model.setCasks(sampleCatalogue());
    // "stray" is installed but not in the catalogue, so its state has to be worked out separately
    // when it is asked for.
    const CatalogLibrarySnapshot before = model.librarySnapshot();
    QCOMPARE(model.localState(catalogCask(QStringLiteral("stray"))).installationSource,
             CaskInstallationSource::homebrew);
    QCOMPARE(model.librarySnapshot(), before);
    // The lookup neither changed the shared snapshot nor caused a second one to be built.
    QCOMPARE(model.computations().library, 1);
}

void tst_CaskCatalogViewModel::adoptIgnoredCasksFollowTheList()
{
    CatalogModelHarness harness;
    // The service gets a clock of its own, so the entries can be given different times without
    // moving the model's day.
    test::ManualClock ignoreClock(test::utc("2026-12-01T10:00:00"));
    CaskCatalogViewModel& model = harness.start({}, [&](LocalHomebrewDependencies& d) { d.clock = ignoreClock.clock(); });
    model.setCasks(sampleCatalogue());
    QVERIFY(model.adoptIgnoredCasks().isEmpty());
    QSignalSpy ignored(&model, &CaskCatalogViewModel::adoptIgnoredCasksChanged);
    harness.local->setAdoptIgnored(QStringLiteral("zed"), true);
    // Puts a later time on firefox than on zed.
    ignoreClock.advance(60);
    harness.local->setAdoptIgnored(QStringLiteral("firefox"), true);
    harness.local->setAdoptIgnored(QStringLiteral("not-in-catalogue"), true);
    // Each change to the ignore list is signalled, including the token that has no cask.
    QCOMPARE(ignored.count(), 3);
    // A token without a catalogue entry has no cask to show and is left out. Firefox comes first
    // although it was ignored after zed.
    QCOMPARE(tokensOf(model.adoptIgnoredCasks()), (QStringList{"firefox", "zed"}));
}

void tst_CaskCatalogViewModel::downloadCountTexts_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<QString>("token");
    // A missing value means that there is no text to show, which is not the same as an empty text.
    QTest::addColumn<std::optional<QString>>("text");
    const auto topCharts = SidebarSelection::discover(DiscoverItem::topCharts);
    const auto browse = SidebarSelection::discover(DiscoverItem::browse);
    // The same cask reads 2,100 as "2.1K" from the 30-day table here, and 12,345 as "12K" from the
    // yearly table in the next row.
    QTest::newRow("top charts: the selected period") << topCharts << "iterm2" << std::optional<QString>("2.1K");
    QTest::newRow("elsewhere: the year") << browse << "iterm2" << std::optional<QString>("12K");
    QTest::newRow("no count") << browse << "zed" << std::optional<QString>();
    // Zero and negative counts give no text, just like a cask that has no count.
    QTest::newRow("zero") << browse << "alacritty" << std::optional<QString>();
    QTest::newRow("negative") << browse << "firefox" << std::optional<QString>();
    QTest::newRow("period without counts for it") << topCharts << "alacritty" << std::optional<QString>();
}

void tst_CaskCatalogViewModel::downloadCountTexts()
{
    QFETCH(SidebarSelection, page);
    QFETCH(QString, token);
    QFETCH(std::optional<QString>, text);
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.storeInstallCounts(AnalyticsPeriod::days365, installCountsByToken(analytics(
        {{"iterm2", "12,345"}, {"alacritty", "0"}, {"firefox", "-7"}})));
    model.storeInstallCounts(AnalyticsPeriod::days30, installCountsByToken(analytics({{"iterm2", "2,100"}})));
    // Sets the period without a request, so the page is the one thing that decides which table is
    // read.
    model.assignAnalyticsPeriod(AnalyticsPeriod::days30);
    model.setSelectedSidebar(page);
    QCOMPARE(model.downloadCountText(token), text);
}

void tst_CaskCatalogViewModel::heldPeriodIsSelectedWithoutRequest()
{
    CatalogModelHarness harness;
    auto client = std::make_shared<GatedAnalyticsClient>();
    CaskCatalogViewModel& model = harness.start(client);
    // An empty table still counts as held; what matters is that the period was stored, not how
    // many casks it covers.
    model.storeInstallCounts(AnalyticsPeriod::days90, {});
    const QUuid request = model.analyticsRequestID();
    waitForTask(model.selectAnalyticsPeriod(AnalyticsPeriod::days90));
    QCOMPARE(model.analyticsPeriod(), AnalyticsPeriod::days90);
    // An unchanged request ID shows that no new request was begun, and the client received none.
    QCOMPARE(model.analyticsRequestID(), request);
    QVERIFY(client->requests.empty());
    // The choice is stored as the text the model reads back at its next construction.
    QCOMPARE(harness.local.defaults.stringValue(QStringLiteral("analyticsPeriod")), QStringLiteral("90d"));
}

void tst_CaskCatalogViewModel::latestPeriodRequestWins()
{
    CatalogModelHarness harness;
    auto client = std::make_shared<GatedAnalyticsClient>();
    CaskCatalogViewModel& model = harness.start(client);
    // Both calls run as far as their gates before returning, so two requests are open at once and
    // the test decides which one ends first.
    QCoro::Task<> month = model.selectAnalyticsPeriod(AnalyticsPeriod::days30);
    QCoro::Task<> quarter = model.selectAnalyticsPeriod(AnalyticsPeriod::days90);
    QCOMPARE(client->requests.size(), size_t(2));

    client->finish(0, analytics({{"iterm2", "30"}}));
    // Tasks can be moved but not copied, so the wait takes this one over.
    waitForTask(std::move(month));
    // Stored, but an older request does not switch the period.
    QCOMPARE(model.analyticsByPeriod().value(AnalyticsPeriod::days30).value(QStringLiteral("iterm2")), qint64(30));
    // The later choice of 90 days is still pending, so the period stays where it was before both
    // calls.
    QCOMPARE(model.analyticsPeriod(), AnalyticsPeriod::days365);

    client->finish(1, analytics({{"iterm2", "90"}}));
    waitForTask(std::move(quarter));
    QCOMPARE(model.analyticsPeriod(), AnalyticsPeriod::days90);
    // The stored setting ends on the choice made last, not on the period that arrived first.
    QCOMPARE(harness.local.defaults.stringValue(QStringLiteral("analyticsPeriod")), QStringLiteral("90d"));
}

void tst_CaskCatalogViewModel::failedPeriodRequestFallsBack_data()
{
    QTest::addColumn<bool>("currentHeld");
    // The period expected after the request for 30 days has failed.
    QTest::addColumn<AnalyticsPeriod>("period");
    QTest::newRow("current period has counts: kept") << true << AnalyticsPeriod::days90;
    QTest::newRow("current period has none: the year") << false << AnalyticsPeriod::days365;
}

void tst_CaskCatalogViewModel::failedPeriodRequestFallsBack()
{
    QFETCH(bool, currentHeld);
    QFETCH(AnalyticsPeriod, period);
    CatalogModelHarness harness;
    auto client = std::make_shared<GatedAnalyticsClient>();
    CaskCatalogViewModel& model = harness.start(client);
    // Makes 90 days the current period without fetching its counts; the next step decides whether
    // any are held.
    model.assignAnalyticsPeriod(AnalyticsPeriod::days90);
    if (currentHeld)
        model.storeInstallCounts(AnalyticsPeriod::days90, {});
    QCoro::Task<> month = model.selectAnalyticsPeriod(AnalyticsPeriod::days30);
    // No answer means a timeout for the waiting request.
    client->finish(0, std::nullopt);
    waitForTask(std::move(month));
    // With counts held for 90 days the model stays there. Without them it goes to the year, and
    // never settles on the 30 days that failed to load.
    QCOMPARE(model.analyticsPeriod(), period);
    // The stored setting follows the fallback, so the next start does not pick the failed period.
    QCOMPARE(harness.local.defaults.stringValue(QStringLiteral("analyticsPeriod")), rawValue(period));
    // The failure is absorbed by the fallback and not reported as an error.
    QVERIFY(model.errorMessage() == std::nullopt);
}

void tst_CaskCatalogViewModel::browseSectionsAndCategoryPresentations()
{
    CatalogModelHarness harness;
    CaskCatalogViewModel& model = harness.start();
    model.setCasks(sampleCatalogue());
    // iterm2 has a main category and a second one, firefox has one, and the other two casks have
    // none.
    harness.categories->applyCategoryData(categoryData(
        QStringLiteral("2026-01-01"),
        {{QStringLiteral("iterm2"), {QStringLiteral("developer-tools"), {QStringLiteral("browsers")}}},
         {QStringLiteral("firefox"), {QStringLiteral("browsers"), {}}}}));
    model.storeInstallCounts(AnalyticsPeriod::days365, installCountsByToken(analytics({{"iterm2", "5"}})));

    const QList<BrowseSection> sections = model.browseSections();
    QStringList ids;
    for (const BrowseSection& section : sections)
        ids.append(section.id());
    // Top Charts comes first, then the categories. No dates were loaded, so there is no Recently
    // Added section.
    QCOMPARE(ids, (QStringList{"discover.Top Charts", "category.browsers", "category.developer-tools"}));
    // iterm2 leads with the only count; the casks without one follow in catalogue order.
    QCOMPARE(tokensOf(sections[0].casks), (QStringList{"iterm2", "firefox", "alacritty", "zed"}));
    // iterm2 is listed under Browsers through its second category, and its count puts it ahead of
    // firefox there too.
    QCOMPARE(tokensOf(sections[1].casks), (QStringList{"iterm2", "firefox"}));

    // The main category gives the identifier and title, and the second one appears by its title.
    QCOMPARE(model.categoryPresentation(sampleCatalogue()[1]),
             (CaskCategoryPresentation{QStringLiteral("developer-tools"), QStringLiteral("Developer Tools"),
                                       {QStringLiteral("Browsers")}}));
    QCOMPARE(model.categoryPresentation(sampleCatalogue()[3]), std::nullopt);
    // Both lookups, including the one that found nothing, were served from a single computed
    // table.
    QCOMPARE(model.computations().categoryPresentations, 1);
}

// A cask the list does not know is new only when the list covers the
// catalogue (dates nine in ten of its casks) and is not older than the
// window: the built-in copy dates a sliver of the catalogue, and a list
// older than the window cannot tell when the casks it lacks came.
void tst_CaskCatalogViewModel::recentlyAddedTrustsOnlyAListThatCoversTheCatalogue_data()
{
    QTest::addColumn<QString>("generated");
    QTest::addColumn<int>("dated");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("shown");
    // Today is 14 December, so a 30-day window starts on 14 November and both casks fall inside
    // it, c01 being the newer.
    const QStringList lately{"c01=2026-12-01", "c02=2026-11-20"};
    // Two of twenty casks are dated, so the other eighteen are not taken for new.
    QTest::newRow("a sliver of the catalogue: only what it dates")
        << "2026-12-01T06:00:00Z" << 0 << lately << 30 << QStringList{"c01", "c02"};
    // Nineteen of twenty are dated. The missing c19 is taken as newer than anything on the list
    // and comes first.
    QTest::newRow("a fresh list of the whole catalogue: what it lacks first")
        << "2026-12-10T06:00:00Z" << 19 << lately << 30 << QStringList{"c19", "c01", "c02"};
    // Eighteen of twenty is exactly nine in ten, which is still enough.
    QTest::newRow("a fresh list that knows nine in ten")
        << "2026-12-10T06:00:00Z" << 18 << lately << 30 << QStringList{"c18", "c19", "c01", "c02"};
    // Seventeen of twenty is 85 percent, so c17, c18 and c19 are not taken for new and just the
    // dated casks remain.
    QTest::newRow("a fresh list that knows fewer")
        << "2026-12-10T06:00:00Z" << 17 << lately << 30 << QStringList{"c01", "c02"};
    // The first day of the window counts, both for the list's own stamp and for the date of c01.
    QTest::newRow("a list generated on the window's first day")
        << "2026-11-14T00:00:00Z" << 19 << QStringList{"c01=2026-11-14"} << 30 << QStringList{"c19", "c01"};
    // One day earlier, the list can no longer vouch for what it lacks, and the date of c01 has
    // left the window as well.
    QTest::newRow("a list older than the window: nothing it lacks")
        << "2026-11-13T06:00:00Z" << 19 << QStringList{"c01=2026-11-13"} << 30 << QStringList{};
    // Sixty days before 14 December is 15 October, so the same list and date are inside again.
    QTest::newRow("that list inside a longer window")
        << "2026-11-13T06:00:00Z" << 19 << QStringList{"c01=2026-11-13"} << 60 << QStringList{"c19", "c01"};
}

void tst_CaskCatalogViewModel::recentlyAddedTrustsOnlyAListThatCoversTheCatalogue()
{
    QFETCH(QString, generated);
    QFETCH(int, dated);
    QFETCH(QStringList, recent);
    QFETCH(int, window);
    QFETCH(QStringList, shown);
    CatalogModelHarness harness; // today is 2026-12-14
    // Has to come before start(), which creates services with no built-in data when none exist
    // yet.
    harness.makeMetadataServices({}, addedDatesDocument(generated, dated, recent));
    // Building the model loads nothing, so the test loads the dates itself.
    waitForTask(harness.recent->loadBundledAddedDates());
    CaskCatalogViewModel& model = harness.start();
    QList<Cask> casks;
    // Twenty casks, c00 to c19, so each dated cask is worth five percent of the catalogue.
    for (int i = 0; i < 20; ++i)
        casks.append(catalogCask(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'))));
    model.setCasks(casks);
    // The optional is dereferenced as it stands, so a row must use a number that names a window,
    // such as 30 or 60.
    model.setRecentlyAddedWindow(*recentlyAddedWindowFromRaw(window));

    // The browse section, when it has casks, and the page list the same casks.
    const QList<BrowseSection> sections = model.browseSections();
    // Looked up by destination, because its position depends on which other sections have casks.
    const auto section = std::find_if(sections.cbegin(), sections.cend(), [](const BrowseSection& each) {
        return each.destination == SidebarSelection::discover(DiscoverItem::recentlyAdded);
    });
    // A section without casks is left out altogether, so its absence is compared as an empty list.
    QCOMPARE(section == sections.cend() ? QStringList() : tokensOf(section->casks), shown);
    model.setSelectedSidebar(SidebarSelection::discover(DiscoverItem::recentlyAdded));
    // Selecting the page also chose the newest-first sort, so the order has to match the section
    // as well as the casks.
    QCOMPARE(tokensOf(model.filteredCasks()), shown);
}

// Supplies a QCoreApplication without a GUI, whose event loop the awaited tasks and network
// objects rely on.
QTEST_GUILESS_MAIN(tst_CaskCatalogViewModel)
#include "tst_CaskCatalogViewModel.moc"
