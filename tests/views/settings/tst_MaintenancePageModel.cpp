#include "views/settings/MaintenancePageModel.h"

#include "maintenance/RelativeDateRefresh.h"

#include "catalog/RemoteSources.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include "../../catalog_model/CatalogModelHarness.h"
#include "LoopbackHttpServer.h"
#include "MaintenanceFixture.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include <QTcpServer>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

namespace {

const QString cataloguePath = QStringLiteral("/api/cask.json");

QString synced(const QString& when)
{
    return LocalizedStringResource::maintenanceWidgetSyncDetail(when).toString();
}

// A loopback address where nothing listens: a request to it is refused.
QUrl refusingUrl()
{
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = listener.serverPort();
    listener.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// The maintenance model's collaborators, none of which runs anything.
MaintenanceViewModelDependencies standInDependencies(const CatalogModelHarness& harness)
{
    MaintenanceViewModelDependencies dependencies;
    dependencies.probe = std::make_shared<StandInMaintenanceProbe>();
    dependencies.folders = MaintenanceFolders{harness.metadata.filePath(QStringLiteral("Homebrew")),
                                              harness.metadata.filePath(QStringLiteral("icons"))};
    dependencies.metadataAccount = [] { return std::optional<QString>(); };
    dependencies.latestReleaseTag = [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    return dependencies;
}

QCoro::Task<> nothingToRefresh()
{
    co_return;
}

} // namespace

// The maintenance page's widgets over a real catalogue model, whose API is a
// server on loopback, and the maintenance model above it.
class tst_MaintenancePageModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyACatalogueThatArrivedCountsAsSynced_data();
    void onlyACatalogueThatArrivedCountsAsSynced();
    void syncDateAgesWhileThePageShows();
};

void tst_MaintenancePageModel::onlyACatalogueThatArrivedCountsAsSynced_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("HTTP 500") << "500";
    QTest::newRow("not a catalogue") << "garbage";
}

void tst_MaintenancePageModel::onlyACatalogueThatArrivedCountsAsSynced()
{
    QFETCH(QString, failure);
    ScopedAppearance appearance;
    ScopedStandardDefaults settings;
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    const QUrl refused = refusingUrl();
    QVERIFY(refused.isValid());
    // The API answers with the catalogue, or fails as the row says.
    const auto serve = [&](bool working) {
        LoopbackHttpServer::Response answer{200, readFixture(QStringLiteral("catalog_model/cask.json")), {}};
        if (!working && failure == QLatin1String("500"))
            answer = {500, "unavailable", {}};
        else if (!working && failure == QLatin1String("garbage"))
            answer = {200, "{\"casks\": 3}", {}};
        server.setRoute(cataloguePath, answer);
        const bool refuses = !working && failure == QLatin1String("refused");
        UserDefaults::standard().setValue(RemoteSources::homebrewAPIBaseURLKey,
                                          (refuses ? refused : server.baseUrl()).toString());
    };

    CatalogModelHarness harness;
    // No pause before the retry of a 5xx answer: the test would only wait.
    CaskCatalogViewModel& catalog = harness.start(std::make_shared<BrewAPIClient>(std::nullopt, 0ms));
    MaintenanceViewModel model(*harness.local, catalog, nothingToRefresh, harness.local.defaults,
                               standInDependencies(harness));
    MaintenancePageModel page;
    page.setViewModel(&model);
    const QString never = localized(QStringLiteral("maintenance.widget.sync.never"));
    QCOMPARE(page.collectionDetail(), never);

    // The first start, without the API: Browse says why, and nothing was synced.
    harness.clock.set(QDateTime::currentDateTimeUtc().addSecs(-3 * 3600));
    serve(false);
    waitForTask(catalog.load());
    QVERIFY(catalog.errorMessage().has_value());
    QCOMPARE(page.collectionDetail(), never);
    // The hour before a reload still counts from the start of the failed load.
    QCOMPARE(catalog.lastLoadedAt(), harness.clock.now());

    serve(true);
    QSignalSpy changes(&page, &MaintenancePageModel::changed);
    waitForTask(model.syncCollection());
    QCOMPARE(page.collectionDetail(), synced(QStringLiteral("3 hours ago")));
    QVERIFY(changes.count() > 0);

    // Two hours on the sync fails: the page still tells the last one that arrived.
    harness.clock.advance(2 * 3600);
    serve(false);
    waitForTask(model.syncCollection());
    QVERIFY(!catalog.casks().isEmpty());
    QCOMPARE(page.collectionDetail(), synced(QStringLiteral("3 hours ago")));
    QCOMPARE(catalog.lastLoadedAt(), harness.clock.now());
}

void tst_MaintenancePageModel::syncDateAgesWhileThePageShows()
{
    ScopedAppearance appearance;
    ScopedStandardDefaults settings;
    CatalogModelHarness harness;
    CaskCatalogViewModel& catalog = harness.start(std::make_shared<BrewAPIClient>(std::nullopt, 0ms));
    ManualClock clock(utc("2026-12-14T12:00:00"));
    MaintenanceViewModelDependencies dependencies = standInDependencies(harness);
    dependencies.clock = clock.clock();
    MaintenanceViewModel model(*harness.local, catalog, nothingToRefresh, harness.local.defaults, dependencies);
    MaintenancePageModel page;
    page.setViewModel(&model);
    auto* refresh = page.findChild<RelativeDateRefresh*>();
    QVERIFY(refresh);
    // Never synced: nothing to age, nothing runs.
    QVERIFY(!refresh->isRunning());

    catalog.setLastSyncedAt(clock.now().addSecs(-90));
    QCOMPARE(page.collectionDetail(), synced(QStringLiteral("1 minute ago")));
    QVERIFY(refresh->isRunning());
    QCOMPARE(refresh->nextChange(), clock.now().addSecs(30));

    QSignalSpy detail(&page, &MaintenancePageModel::collectionDetailChanged);
    QSignalSpy wholePage(&page, &MaintenancePageModel::changed);
    clock.advance(30);
    refresh->tick();
    QCOMPARE(detail.size(), 1);
    QCOMPARE(page.collectionDetail(), synced(QStringLiteral("2 minutes ago")));
    // Only the date: the health card's checks are not made again.
    QCOMPARE(wholePage.size(), 0);
    QCOMPARE(refresh->nextChange(), clock.now().addSecs(60));
}

QTEST_MAIN(tst_MaintenancePageModel)
#include "tst_MaintenancePageModel.moc"
