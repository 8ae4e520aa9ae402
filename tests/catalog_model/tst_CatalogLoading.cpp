/*
 * Runs the catalogue view model against a loopback HTTP server that serves fixtures for the
 * catalogue, the install counts, the categories and the added dates. The model finds the server
 * through a base address in the settings, so init() has to write it there before a test fetches.
 * Each test changes a route, the address or the scanner, runs load(), fetchCatalog() or
 * refreshIfStale(), and then checks the model, its signals and how often the catalogue was
 * registered with the local state. Time comes from the harness's clock, which tests move by hand,
 * so timestamps can be compared exactly.
 */
#include "catalog_model/CaskCatalogViewModel.h"

#include "catalog/RemoteSources.h"

#include "CatalogModelHarness.h"
#include "LoopbackHttpServer.h"
#include "StallingServer.h"

#include "support/Error.h"
#include "support/Localizable.h"

#include <QTcpServer>
#include <QtTest>

using namespace tarnova;
using test::CatalogModelHarness;
using test::LoopbackHttpServer;
using test::tokensOf;
using test::waitForTask;

namespace {

using namespace std::chrono_literals;

const QString cataloguePath = QStringLiteral("/api/cask.json");
const QString countsPath = QStringLiteral("/api/analytics/cask-install/365d.json");
// Ends in a slash because the file names are appended to it directly.
const QString releasePath = QStringLiteral("/releases/latest/download/");

LoopbackHttpServer::Response json(const QByteArray& body)
{
    return {200, body, {{"Content-Type", "application/json"}}};
}

LoopbackHttpServer::Response fixture(const char* name)
{
    return json(test::readFixture(QStringLiteral("catalog_model/") + QString::fromLatin1(name)));
}

// The body isn't JSON, so an answer that was parsed in spite of its code could not pass for a
// catalogue.
LoopbackHttpServer::Response status(int code)
{
    return {code, "<html>unavailable</html>", {{"Content-Type", "text/html"}}};
}

// Who answers the catalogue request.
enum class Answerer { server, stalling, nobody };

// The catalogue fixture after the filter: deprecated, disabled, "@" and "font-" casks dropped.
const QStringList shownTokens{"0-ad", "010-editor", "1password", "firefox", "fontforge", "iterm2"};

} // namespace

// Lets Answerer be stored in a QVariant, as a test data column requires. The macro has to stand
// outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Answerer)

class tst_CatalogLoading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the routes or settings of the one before.
    void init();
    void cleanup();
    void allFourSucceed();
    void unchangedEnrichmentRegistersOnce();
    void enrichmentChangedDuringTheLoadRegistersAgain();
    void firstFetchFails_data();
    void firstFetchFails();
    void failureHeadlines_data();
    void failureHeadlines();
    void failedReloadKeepsTheCatalogue();
    void countsFailTheListStillShows();
    void refreshIfStale();

private:
    // A model whose API base address is the server's, through the settings.
    CaskCatalogViewModel& startModel(std::chrono::milliseconds transferTimeout = RemoteSources::transferTimeout);

    // Declared in the order they are built: the harness depends on the server, and the server's
    // address is written into the settings. cleanup() takes them down in reverse.
    std::unique_ptr<test::ScopedStandardDefaults> settings_;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::unique_ptr<CatalogModelHarness> harness_;
};

void tst_CatalogLoading::init()
{
    // Has to come before the setValue() call below, so that the server's address goes into the
    // scoped defaults.
    settings_ = std::make_unique<test::ScopedStandardDefaults>();
    server_ = std::make_unique<LoopbackHttpServer>();
    // A failure here ends init(), and Qt Test then skips the test function instead of letting it
    // run without a server.
    QVERIFY(server_->isListening());
    server_->setRoute(cataloguePath, fixture("cask.json"));
    server_->setRoute(countsPath, fixture("analytics-cask-install-365d.json"));
    server_->setRoute(releasePath + QStringLiteral("categories.json"), fixture("categories-remote.json"));
    server_->setRoute(releasePath + QStringLiteral("added_dates.json"), fixture("added_dates.json"));
    UserDefaults::standard().setValue(RemoteSources::homebrewAPIBaseURLKey, server_->baseUrl().toString());
    harness_ = std::make_unique<CatalogModelHarness>();
    // The bundled categories are the starting point; the remote file served above carries a newer
    // date and replaces them when a load fetches it.
    harness_->makeMetadataServices(test::readFixture(QStringLiteral("catalog_model/categories-bundled.json")), {},
                                   server_->url(releasePath).toString());
}

void tst_CatalogLoading::cleanup()
{
    // The model goes first, while the server it talks to and the settings it reads still exist.
    harness_.reset();
    server_.reset();
    settings_.reset();
}

CaskCatalogViewModel& tst_CatalogLoading::startModel(std::chrono::milliseconds transferTimeout)
{
    // No pause before the retry of a 5xx answer: the test would only wait.
    return harness_->start(
        std::make_shared<BrewAPIClient>(std::nullopt, 0ms, transferTimeout));
}

void tst_CatalogLoading::allFourSucceed()
{
    CaskCatalogViewModel& model = startModel();
    // Attached before the load starts, so that the change to loading is counted as well as the
    // change back.
    QSignalSpy loading(&model, &CaskCatalogViewModel::isLoadingChanged);
    waitForTask(model.load());

    QCOMPARE(model.lastLoadedAt(), harness_->clock.now());
    QCOMPARE(model.lastSyncedAt(), harness_->clock.now());
    QCOMPARE(tokensOf(model.casks()), shownTokens);
    // One change when loading begins and one when it ends; four requests don't make the flag
    // flicker.
    QCOMPARE(loading.count(), 2);
    QVERIFY(!model.isLoading());
    QCOMPARE(model.errorMessage(), std::nullopt);

    // The counts: commas read, the larger of a repeated token kept.
    const InstallCounts counts = model.analyticsByPeriod().value(AnalyticsPeriod::days365);
    QCOMPARE(counts.value(QStringLiteral("firefox")), qint64(27231));
    // 27231 is shortened to whole thousands, while a count just above one thousand keeps a
    // decimal, as the next check shows.
    QCOMPARE(model.downloadCountText(QStringLiteral("firefox")), QStringLiteral("27K"));
    QCOMPARE(model.downloadCountText(QStringLiteral("1password")), QStringLiteral("1.2K"));
    // A cask without a count gives no text at all, not a zero.
    QCOMPARE(model.downloadCountText(QStringLiteral("0-ad")), std::nullopt);
    QCOMPARE(model.downloadCountText(QStringLiteral("010-editor")), std::nullopt);
    // A count for a token outside the catalogue adds no cask anywhere.
    model.setSelectedSidebar(SidebarSelection::discover(DiscoverItem::featured));
    // Sorted by install count, highest first. "0-ad" and "010-editor", which have no count, come
    // last in catalogue order.
    QCOMPARE(tokensOf(model.filteredCasks()),
             (QStringList{"firefox", "iterm2", "1password", "fontforge", "0-ad", "010-editor"}));

    // The newer remote categories were applied and name Firefox's application,
    // whichever of them and the catalogue came first.
    QCOMPARE(harness_->categories->generatedDate(), QStringLiteral("2026-02-01T00:00:00Z"));
    // Indexing by the position in shownTokens is valid because the tokens were compared with that
    // list above, and a mismatch would already have ended the test.
    const Cask& firefox = model.casks().at(shownTokens.indexOf(QStringLiteral("firefox")));
    QCOMPARE(firefox.catalogBundleIdentifiers, QStringList{QStringLiteral("org.mozilla.firefox")});
    QCOMPARE(harness_->local->caskDisplayNames().value(QStringLiteral("firefox")), QStringLiteral("Mozilla Firefox"));
    QCOMPARE(harness_->recent->addedDates().value(QStringLiteral("0-ad")), QStringLiteral("2026-12-01"));
    // The local state was scanned.
    QVERIFY(harness_->local->installationSnapshot().scannedAt.has_value());
}

void tst_CatalogLoading::unchangedEnrichmentRegistersOnce()
{
    // Without the remote file the bundled categories stay in force for the whole load, so nothing
    // gives a reason to register a second time.
    server_->setRoute(releasePath + QStringLiteral("categories.json"), status(404));
    // Every scan is held until let go, oldest first: the full scan the load
    // starts ends only once the registration's rescan of the applications
    // has begun, as it does when the disk is slower than the network.
    auto scanner = std::make_shared<test::HeldScanner>();
    // Set before the scanner is handed over, so that even the first scan is held.
    scanner->holding = true;
    harness_->local.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    CaskCatalogViewModel& model = startModel();
    // The registration's generation and its rescans when the catalogue was first held.
    std::optional<std::pair<quint64, int>> heldOn;
    QObject::connect(&model, &CaskCatalogViewModel::casksChanged, &model, [&] {
        if (!heldOn)
            heldOn = {harness_->local->packageCatalogGeneration(), scanner->rescans};
    });
    bool done = false;
    // Started without waiting for it: the load can't finish until the loop below lets the scans
    // go.
    QCoro::Task<> loading = test::markingDone(model.load(), &done);
    // Waits for the registration's rescan to begin before any scan is released, which fixes the
    // overlap described above.
    QTRY_COMPARE(scanner->rescans, 1);
    // Each pass waits for either a held scan or the end of the load. The second check of done is
    // needed because the wait may have ended for that reason, with no scan left to release.
    while (!done) {
        QTRY_VERIFY(done || scanner->heldCount() > 0);
        if (!done)
            scanner->releaseOldest();
    }
    QCOMPARE(tokensOf(model.casks()), shownTokens);
    QCOMPARE(model.catalogRevision(), qint64(2)); // the catalogue and the counts
    QCOMPARE(harness_->local->packageCatalogGeneration(), quint64(1));
    // The catalogue is held once its registration's scan is published, and
    // no rescan of the registration follows that would resolve its states again.
    QVERIFY(heldOn);
    QCOMPARE(heldOn->first, quint64(1));
    QCOMPARE(heldOn->second, scanner->rescans);
}

void tst_CatalogLoading::enrichmentChangedDuringTheLoadRegistersAgain()
{
    // Keeps the remote file out of the load, so the only change of categories is the one this test
    // applies at a chosen moment.
    server_->setRoute(releasePath + QStringLiteral("categories.json"), status(404));
    auto scanner = std::make_shared<test::HeldScanner>();
    scanner->holding = true;
    harness_->local.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    CaskCatalogViewModel& model = startModel();
    bool done = false;
    QCoro::Task<> loading = test::markingDone(model.load(), &done);
    // The fetch waits for its registration's scan before it holds the catalogue.
    QTRY_VERIFY(scanner->rescans > 0);
    // Still empty, so the first registration has begun but the catalogue isn't held yet. The
    // change below falls exactly into that gap.
    QVERIFY(model.casks().isEmpty());
    const std::optional<CaskCategoryData> newer
        = CaskCategoryData::fromJson(test::readFixture(QStringLiteral("catalog_model/categories-remote.json")));
    QVERIFY(newer);
    // Takes effect because this data has a later date than the bundled categories.
    harness_->categories->applyCategoryDataIfNewer(*newer);
    while (!done) {
        QTRY_VERIFY(done || scanner->heldCount() > 0);
        if (!done)
            scanner->releaseOldest();
    }
    // The first registration used the bundled categories and the second the newer ones. The
    // revision is likewise one higher than the 2 of the unchanged case.
    QCOMPARE(harness_->local->packageCatalogGeneration(), quint64(2));
    QCOMPARE(model.catalogRevision(), qint64(3));
    const Cask& firefox = model.casks().at(shownTokens.indexOf(QStringLiteral("firefox")));
    QCOMPARE(firefox.catalogBundleIdentifiers, QStringList{QStringLiteral("org.mozilla.firefox")});
}

// An empty message means that the exact text isn't checked; the headline is compared in every row.
// The answers are used only where the server replies.
void tst_CatalogLoading::firstFetchFails_data()
{
    QTest::addColumn<QList<LoopbackHttpServer::Response>>("answers");
    QTest::addColumn<Answerer>("answerer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("headline");
    const QString unreadable = QStringLiteral("Tarnova couldn't load the cask catalogue. Try again in a moment.");
    const QString unreachable = QStringLiteral("Tarnova couldn't reach the cask catalogue. Check that this computer "
                                               "is connected to the network, then try again.");
    // Two answers because a 5xx is tried again once; the 404 below is not, so one is enough.
    QTest::newRow("500 twice") << QList{status(500), status(500)} << Answerer::server
                               << QStringLiteral("127.0.0.1 returned HTTP 500.") << unreadable;
    QTest::newRow("404") << QList{status(404)} << Answerer::server << QStringLiteral("127.0.0.1 returned HTTP 404.")
                         << unreadable;
    // Well-formed JSON of the wrong shape, while the next row is JSON that breaks off. In both
    // cases something did answer, so the headline is the one for an unreadable catalogue, not an
    // unreachable one.
    QTest::newRow("not a catalogue") << QList{json("{\"casks\": 3}")} << Answerer::server << QString() << unreadable;
    QTest::newRow("cut short") << QList{json("[{\"token\": \"fire")} << Answerer::server << QString() << unreadable;
    QTest::newRow("no answer within the timeout")
        << QList<LoopbackHttpServer::Response>{} << Answerer::stalling << QString() << unreachable;
    QTest::newRow("nobody listens") << QList<LoopbackHttpServer::Response>{} << Answerer::nobody << QString()
                                    << unreachable;
}

void tst_CatalogLoading::firstFetchFails()
{
    QFETCH(QList<LoopbackHttpServer::Response>, answers);
    QFETCH(Answerer, answerer);
    QFETCH(QString, message);
    QFETCH(QString, headline);
    // Declared outside the branch so that it lives through the fetch.
    test::StallingServer stalling;
    if (answerer == Answerer::stalling) {
        UserDefaults::standard().setValue(RemoteSources::homebrewAPIBaseURLKey, stalling.url().toString());
    } else if (answerer == Answerer::nobody) {
        // A port that was free a moment ago: the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        UserDefaults::standard().setValue(RemoteSources::homebrewAPIBaseURLKey,
                                          QStringLiteral("http://127.0.0.1:%1/").arg(port));
    } else {
        server_->setRoute(cataloguePath, answers);
    }
    // A short timeout, so that the row with the stalling server fails quickly.
    CaskCatalogViewModel& model = startModel(300ms);
    QSignalSpy loading(&model, &CaskCatalogViewModel::isLoadingChanged);
    waitForTask(model.fetchCatalog());

    QVERIFY(model.casks().isEmpty());
    QVERIFY(model.errorMessage().has_value());
    QVERIFY(!model.errorMessage()->isEmpty());
    // Only the HTTP rows have a fixed text. For the others it is enough that some message is
    // there.
    if (!message.isEmpty())
        QCOMPARE(*model.errorMessage(), message);
    QCOMPARE(model.errorHeadline(), headline);
    QCOMPARE(loading.count(), 2);
    QVERIFY(!model.isLoading());
    // Nothing of the failed fetch is kept or registered, the counts included.
    QVERIFY(model.analyticsByPeriod().isEmpty());
    QCOMPARE(harness_->local->packageCatalogGeneration(), quint64(0));
    QCOMPARE(harness_->categories->version(), qint64(0));
    // A fetch that failed is no sync.
    QCOMPARE(model.lastSyncedAt(), std::nullopt);

    // The retry clears the message first and then succeeds.
    UserDefaults::standard().setValue(RemoteSources::homebrewAPIBaseURLKey, server_->baseUrl().toString());
    // The same model is used again: the base address is read for each fetch, so the setting just
    // restored takes effect without a new model.
    server_->setRoute(cataloguePath, fixture("cask.json"));
    QSignalSpy messages(&model, &CaskCatalogViewModel::errorMessageChanged);
    waitForTask(model.fetchCatalog());
    // One change, from the old text to none. A second would mean that the retry had set a message
    // of its own.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(model.errorMessage(), std::nullopt);
    QCOMPARE(tokensOf(model.casks()), shownTokens);
    QCOMPARE(model.lastSyncedAt(), harness_->clock.now());
}

void tst_CatalogLoading::failureHeadlines_data()
{
    // The code is kept as a plain qint64 so that it can be a data column without registering
    // another type.
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("key");

    // What the resolver says of an unknown host, and of no network at all.
    QTest::newRow("host not found") << qint64(URLError::cannotFindHost) << "catalog.error.serverNotFound";
    QTest::newRow("name lookup failed") << qint64(URLError::dnsLookupFailed) << "catalog.error.serverNotFound";
    QTest::newRow("offline") << qint64(URLError::notConnectedToInternet) << "catalog.error.unreachable";
    QTest::newRow("refused") << qint64(URLError::cannotConnectToHost) << "catalog.error.unreachable";
    QTest::newRow("unknown") << qint64(URLError::unknown) << "catalog.error.unreadable";
}

void tst_CatalogLoading::failureHeadlines()
{
    QFETCH(qint64, code);
    QFETCH(QString, key);

    // The description is planted so that the last check can tell whether raw error text leaks into
    // the headline.
    const QString headline = catalogueFailureHeadline(URLError(code, QStringLiteral("Host api.example not found")));
    QCOMPARE(headline, localized(key));
    // If the lookup merely echoed a key it has no text for, the comparison above would still pass,
    // so the result must also differ from the key.
    QVERIFY(headline != key);
    QVERIFY(!headline.contains(QStringLiteral("Host")));
}

void tst_CatalogLoading::failedReloadKeepsTheCatalogue()
{
    CaskCatalogViewModel& model = startModel();
    waitForTask(model.load());
    const QList<Cask> held = model.casks();
    const quint64 registrations = harness_->local->packageCatalogGeneration();
    const QDateTime synced = harness_->clock.now();

    // An hour passes, so a timestamp renewed by the failed load can be told from one left alone.
    harness_->clock.advance(3600);
    server_->setRoute(cataloguePath, status(500));
    // Both spies are made after the first load and count only the reload. With a list already
    // held, a failing reload stays silent: no loading state and no message.
    QSignalSpy loading(&model, &CaskCatalogViewModel::isLoadingChanged);
    QSignalSpy messages(&model, &CaskCatalogViewModel::errorMessageChanged);
    waitForTask(model.load());
    QCOMPARE(model.casks(), held);
    QCOMPARE(model.errorMessage(), std::nullopt);
    QCOMPARE(loading.count(), 0);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(harness_->local->packageCatalogGeneration(), registrations);
    // The load counts for the hour before the next, but not as a sync.
    QCOMPARE(model.lastLoadedAt(), harness_->clock.now());
    // After the failure the last load is 3600 seconds later than the last sync, which still names
    // the load that succeeded.
    QCOMPARE(model.lastSyncedAt(), synced);
}

void tst_CatalogLoading::countsFailTheListStillShows()
{
    // Only the counts fail; the catalogue route still answers with the fixture.
    server_->setRoute(countsPath, status(500));
    CaskCatalogViewModel& model = startModel();
    waitForTask(model.fetchCatalog());
    QCOMPARE(tokensOf(model.casks()), shownTokens);
    QVERIFY(model.analyticsByPeriod().isEmpty());
    QCOMPARE(model.errorMessage(), std::nullopt);
    QCOMPARE(harness_->local->packageCatalogGeneration(), quint64(1));
    // With no counts to sort by, the list keeps the catalogue's order.
    QCOMPARE(tokensOf(model.filteredCasks()), shownTokens);

    // Counts once held stay when a later request for them fails.
    server_->setRoute(countsPath, fixture("analytics-cask-install-365d.json"));
    waitForTask(model.fetchCatalog());
    // A successful HTTP answer whose items are not a list, so the failure comes from reading it
    // and not from its status. The 20K below can only stem from the fetch before.
    server_->setRoute(countsPath, json("{\"items\": \"none\"}"));
    waitForTask(model.fetchCatalog());
    QCOMPARE(model.downloadCountText(QStringLiteral("iterm2")), QStringLiteral("20K"));
}

void tst_CatalogLoading::refreshIfStale()
{
    CaskCatalogViewModel& model = startModel();
    // Before any load there is nothing to go stale, so this asks for nothing and leaves the first
    // fetch to load().
    waitForTask(model.refreshIfStale(3600));
    QCOMPARE(server_->requestCount(cataloguePath), 0);

    waitForTask(model.load());
    const QDateTime started = harness_->clock.now();
    // One second short of the limit: the single request counted below is the one load() made.
    harness_->clock.advance(3599);
    waitForTask(model.refreshIfStale(3600));
    QCOMPARE(server_->requestCount(cataloguePath), 1);
    QCOMPARE(model.lastLoadedAt(), started);

    // Now exactly 3600 seconds have passed. The limit itself counts as stale, so a second request
    // goes out.
    harness_->clock.advance(1);
    waitForTask(model.refreshIfStale(3600));
    QCOMPARE(server_->requestCount(cataloguePath), 2);
    QCOMPARE(model.lastLoadedAt(), harness_->clock.now());
}

// Gives the tests a QCoreApplication, whose event loop the sockets need, without requiring a
// display.
QTEST_GUILESS_MAIN(tst_CatalogLoading)
#include "tst_CatalogLoading.moc"
