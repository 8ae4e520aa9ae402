/*
 * Exercises a Homebrew service from construction through refresh, catalogue registration, setting
 * changes and local state queries. A test usually prepares a ServiceHarness with stored defaults,
 * files or fakes, calls start to build the service over it, and then checks getters, signal counts
 * and what was written back. The asynchronous tests either wait for the whole task or use a
 * HeldScanner, whose pending scans are released oldest first so that overlaps happen in a fixed
 * order. Standard defaults and crash report tags are shared by the whole process, so tests that
 * write to those defaults put them back themselves.
 */
#include "ServiceHarness.h"

#include "support/CrashReportingClient.h"
#include "support/Platform.h"

#include "AnalyticsTrail.h"
#include "TestSupport.h"

#include <QSignalSpy>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Parses an ISO date and normalises it to UTC, so expected dates compare equal to the service's in
// any local time zone. Text that doesn't parse gives an invalid QDateTime rather than a failure,
// so a typo shows up only in the later comparison.
QDateTime at(const char* isoDate)
{
    return QDateTime::fromString(QString::fromLatin1(isoDate), Qt::ISODate).toUTC();
}

// The machine's standard prefix that belongs to the other processor.
QString incompatiblePrefix()
{
    return isArm64Machine() ? QStringLiteral("/usr/local") : QStringLiteral("/opt/homebrew");
}

} // namespace

// Qt Test runs the private slots in declaration order, calls init before each test function and
// data row, and pairs a test with its table through the _data suffix. initTestCase and
// cleanupTestCase run once around them all.
class tst_LocalHomebrewService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void settingsAreReadAtConstruction_data();
    void settingsAreReadAtConstruction();
    void constructionStartsNothing();
    void operationBackendCancelsThroughTheServicesExecutor();
    void viewsCanBindEveryObservableField();
    void greedyAssignmentAlwaysRaisesTheRevision();
    void adoptIgnoredDates();
    void zapOnUninstallIsWrittenOnEveryCall();
    void applicationDirectories_data();
    void applicationDirectories();
    void refreshPublishesAndTagsTheCrashReports();
    void refreshWithCrashReportingOffSetsNoTag();
    void registrationDuringARefreshScan();
    void newerRegistrationDropsTheOlderRescan();
    void newerRegistrationSupersedesOneStillBeingDerived();
    void settingChangedDuringARescanRescansAgain();
    void incompatibleCustomPrefixFindsNothing();
    void customPrefixWithoutBrew();
    void forgettingTheCustomPrefix();
    void activationWithAKnownVersionScansNothing();
    void localStateQueries();

private:
    // Members are destroyed in reverse order, so the standard defaults outlive the trail even if
    // cleanupTestCase is not reached.
    std::unique_ptr<ScopedStandardDefaults> standard_;
    std::unique_ptr<AnalyticsTrail> trail_;
};

void tst_LocalHomebrewService::initTestCase()
{
    // The scoped defaults come first, so they are already in place when the trail is built and
    // when any test touches UserDefaults::standard().
    standard_ = std::make_unique<ScopedStandardDefaults>();
    trail_ = std::make_unique<AnalyticsTrail>();
}

void tst_LocalHomebrewService::init()
{
    // The trail object is shared by all tests, so it is reset in place here to keep one test's
    // records out of the next.
    trail_->reset();
}

void tst_LocalHomebrewService::cleanupTestCase()
{
    // Only the trail is destroyed here; the scoped defaults stay until the test object itself
    // goes, which keeps the order of teardown opposite to that of setup.
    trail_.reset();
}

// Each row pairs the raw defaults, keyed as they are stored, with the four values the getters must
// return after construction.
void tst_LocalHomebrewService::settingsAreReadAtConstruction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("greedy");
    QTest::addColumn<bool>("zap");
    QTest::addColumn<AdoptIgnoredDates>("ignored");
    QTest::addColumn<std::optional<QString>>("prefix");

    const QDateTime date = at("2025-03-01T10:00:00Z");
    QTest::newRow("nothing stored") << QVariantMap{} << false << false << AdoptIgnoredDates{}
                                    << std::optional<QString>();
    QTest::newRow("everything stored")
        << QVariantMap{{QStringLiteral("greedyUpdates"), true},
                       {QStringLiteral("zapOnUninstall"), true},
                       {QStringLiteral("adoptIgnoredDates"), QVariantMap{{QStringLiteral("acme"), date}}},
                       {QStringLiteral("customBrewPrefix"), QStringLiteral("/srv/brew")}}
        << true << true << AdoptIgnoredDates{{QStringLiteral("acme"), date}}
        << std::optional<QString>(QStringLiteral("/srv/brew"));
    // Filtering is per entry: of acme with a date, beta with a text and gamma with a number, only
    // acme survives, and the bad neighbours do not discard the whole map.
    QTest::newRow("an ignore entry that is no date is left out alone")
        << QVariantMap{{QStringLiteral("adoptIgnoredDates"),
                        QVariantMap{{QStringLiteral("acme"), date},
                                    {QStringLiteral("beta"), QStringLiteral("soon")},
                                    {QStringLiteral("gamma"), 42}}}}
        << false << false << AdoptIgnoredDates{{QStringLiteral("acme"), date}} << std::optional<QString>();
    // Neither the text "yes" nor the number 1 is converted to true. The empty prefix is of the
    // right type, so it must come back as an optional holding an empty string, which differs from
    // std::nullopt.
    QTest::newRow("values of the wrong type count as absent, an empty prefix stays")
        << QVariantMap{{QStringLiteral("greedyUpdates"), QStringLiteral("yes")},
                       {QStringLiteral("zapOnUninstall"), 1},
                       {QStringLiteral("customBrewPrefix"), QString()}}
        << false << false << AdoptIgnoredDates{} << std::optional<QString>(QString());
}

void tst_LocalHomebrewService::settingsAreReadAtConstruction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, greedy);
    QFETCH(bool, zap);
    QFETCH(AdoptIgnoredDates, ignored);
    QFETCH(std::optional<QString>, prefix);

    ServiceHarness harness;
    // Clears the prefix key first, so that rows without a stored prefix really test an absent one.
    harness.defaults.remove(QStringLiteral("customBrewPrefix"));
    // The values have to be stored before start, because the service reads its settings while it
    // is being constructed.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        harness.defaults.setValue(it.key(), it.value());
    LocalHomebrewService& service = harness.start();
    QCOMPARE(service.greedyUpdates(), greedy);
    QCOMPARE(service.zapOnUninstall(), zap);
    QCOMPARE(service.adoptIgnoredDates(), ignored);
    QCOMPARE(service.customBrewPrefix(), prefix);
    // Loading stored settings is not a change, so the revision begins at 0 even when every setting
    // had a value; likewise no brew version is known until something asks for it.
    QCOMPARE(service.catalogStateRevision(), 0);
    QCOMPARE(service.brewVersion(), std::nullopt);
    // A spoilt map stays stored until the next change overwrites it.
    QCOMPARE(harness.defaults.contains(QStringLiteral("adoptIgnoredDates")),
             stored.contains(QStringLiteral("adoptIgnoredDates")));
}

void tst_LocalHomebrewService::constructionStartsNothing()
{
    ServiceHarness harness;
    auto scanner = std::make_shared<HeldScanner>();
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    // Gives queued events a turn, so a scan or version probe that the constructor merely deferred
    // would be counted by the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(scanner->scans + scanner->rescans, 0);
    QCOMPARE(harness.versionProbes, 0);
    QVERIFY(harness.runner->runs.isEmpty());
    QCOMPARE(service.installationSnapshot(), InstallationSnapshot::empty());
    QVERIFY(!service.localStateResolver().hasRegisteredApplicationCatalog);
}

// Follows a cancel request from the backend through the injected executor and back into the
// operation store, which must be the same store the service exposes.
void tst_LocalHomebrewService::operationBackendCancelsThroughTheServicesExecutor()
{
    // An executor that has a process for every token.
    class Cancelling final : public HomebrewCommandExecuting {
    public:
        // The cancel path doesn't run a command, so this only completes the interface with an
        // empty result.
        QCoro::Task<BrewProcessResult> execute(HomebrewCommandRequest, StartHandler, OutputHandler,
                                               TaskCancellation) override
        {
            co_return BrewProcessResult{};
        }
        bool cancel(const QString& token) override
        {
            cancelled.append(token);
            // Answering true for any token means a refused cancel can only come from the backend
            // or the store, not from a missing process.
            return true;
        }
        QStringList cancelled;
    };
    ServiceHarness harness;
    auto executor = std::make_shared<Cancelling>();
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.commandExecutor = executor; });
    CaskOperationBackend* backend = service.operationBackend();
    QCOMPARE(&backend->store(), service.operationStore());

    CaskOperationProgress progress;
    progress.token = QStringLiteral("acme");
    progress.phase = CaskOperationPhase::downloading;
    // Puts acme into a running, downloading state first, so that the store has an operation which
    // can be cancelled.
    service.operationStore()->apply(CaskOperationEvent::start(progress, true), QStringLiteral("acme"));
    QVERIFY(backend->cancel(QStringLiteral("acme")));
    QCOMPARE(executor->cancelled, QStringList{QStringLiteral("acme")});
    QVERIFY(service.operationStore()->state(QStringLiteral("acme"))->asRunning()->cancellationRequested);
    // Asked once; a second press finds nothing to cancel.
    QVERIFY(!backend->cancel(QStringLiteral("acme")));
    // The list still has one entry, so the second request was turned down before it reached the
    // executor.
    QCOMPARE(executor->cancelled.size(), 1);
}

void tst_LocalHomebrewService::viewsCanBindEveryObservableField()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    // Adds an entry so that the property comparison below works on a map with content instead of
    // two empty ones.
    service.setAdoptIgnored(QStringLiteral("acme"), true);
    const QMetaObject* meta = service.metaObject();
    for (const char* name : {"installationSnapshot", "catalogStateRevision", "brewVersion", "customBrewPrefix",
                             "greedyUpdates", "zapOnUninstall", "adoptIgnoredDates"}) {
        // An unknown name gives index -1 and thus an invalid property, which the next check
        // reports by name. The notify signal matters because a binding without one would not
        // update.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid() && property.hasNotifySignal(), name);
        QVERIFY2(property.read(&service).isValid(), name);
    }
    QCOMPARE(service.property("adoptIgnoredDates").value<AdoptIgnoredDates>(), service.adoptIgnoredDates());
    QCOMPARE(service.property("customBrewPrefix").value<std::optional<QString>>(), harness.prefix());
    // setProperty returns true only for a declared, writable property; for an unknown name it
    // would create a dynamic property and return false.
    QVERIFY(service.setProperty("greedyUpdates", true));
    QVERIFY(service.greedyUpdates());
}

void tst_LocalHomebrewService::greedyAssignmentAlwaysRaisesTheRevision()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    QSignalSpy greedyChanges(&service, &LocalHomebrewService::greedyUpdatesChanged);
    QSignalSpy revisions(&service, &LocalHomebrewService::catalogStateRevisionChanged);

    // The value is already false, so this assignment raises the revision from 0 to 1 without a
    // greedyUpdatesChanged signal. The switch to true then gives revision 2 and the first change
    // signal, hence two revision signals against one greedy signal.
    service.setGreedyUpdates(false);
    QCOMPARE(service.catalogStateRevision(), 1);
    QCOMPARE(greedyChanges.size(), 0);
    service.setGreedyUpdates(true);
    QCOMPARE(service.catalogStateRevision(), 2);
    QCOMPARE(greedyChanges.size(), 1);
    QCOMPARE(revisions.size(), 2);
    QVERIFY(service.localStateResolver().greedyUpdates);
    // The toggle's caller writes the setting.
    QVERIFY(!harness.defaults.contains(QStringLiteral("greedyUpdates")));
}

void tst_LocalHomebrewService::adoptIgnoredDates()
{
    ServiceHarness harness;
    // A manual clock makes the recorded dates exact: the first call stamps 08:00:00, and after 60
    // seconds the second call stamps 08:01:00.
    ManualClock clock(at("2025-01-01T08:00:00Z"));
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.clock = clock.clock(); });
    QSignalSpy changes(&service, &LocalHomebrewService::adoptIgnoredDatesChanged);

    service.setAdoptIgnored(QStringLiteral("acme"), true);
    clock.advance(60);
    // Ignoring a token again replaces its date instead of keeping the first one, and it counts as
    // a change of its own.
    service.setAdoptIgnored(QStringLiteral("acme"), true);
    QCOMPARE(service.adoptIgnoredDates(), (AdoptIgnoredDates{{QStringLiteral("acme"), at("2025-01-01T08:01:00Z")}}));
    QCOMPARE(service.catalogStateRevision(), 2);

    // Nothing to forget is no error: the revision moves and the key is written all the same.
    service.setAdoptIgnored(QStringLiteral("beta"), false);
    QCOMPARE(service.catalogStateRevision(), 3);
    service.setAdoptIgnored(QStringLiteral("acme"), false);
    QCOMPARE(service.adoptIgnoredDates(), AdoptIgnoredDates{});
    // Removing the last entry leaves the stored dictionary reading as empty, so a later start
    // can't bring acme back.
    QCOMPARE(harness.defaults.dictionaryValue(QStringLiteral("adoptIgnoredDates")), QVariantMap{});
    // Forgetting what was never there changes nothing that observers could see.
    QCOMPARE(changes.size(), 3);

    // What is written is read back by the next start.
    service.setAdoptIgnored(QStringLiteral("gamma"), true);
    // Flushes pending writes to the file, because the second UserDefaults object reads from that
    // path and not from the first object's memory.
    harness.defaults.sync();
    UserDefaults reread(harness.defaults.filePath());
    LocalHomebrewDependencies live;
    live.applicationActivation = harness.activation;
    // A second service over the reread store shows that the entry survived in storage. The clock
    // was not advanced again, so gamma carries 08:01:00 as well.
    LocalHomebrewService again(reread, live);
    QCOMPARE(again.adoptIgnoredDates(), (AdoptIgnoredDates{{QStringLiteral("gamma"), at("2025-01-01T08:01:00Z")}}));
}

void tst_LocalHomebrewService::zapOnUninstallIsWrittenOnEveryCall()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    QSignalSpy changes(&service, &LocalHomebrewService::zapOnUninstallChanged);
    // Assigning the value it already has sends no signal but still stores false explicitly, so the
    // key exists afterwards.
    service.setZapOnUninstall(false);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(harness.defaults.boolValue(QStringLiteral("zapOnUninstall")), false);
    service.setZapOnUninstall(true);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(harness.defaults.boolValue(QStringLiteral("zapOnUninstall")), true);
    // Unlike the greedy setting, zapping leaves the catalogue revision alone, even when its value
    // really changes.
    QCOMPARE(service.catalogStateRevision(), 0);
}

// The tilde stands for the harness's home directory, which isn't known when the rows are built. An
// invalid QVariant means the key is left unset.
void tst_LocalHomebrewService::applicationDirectories_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the two standard folders") << QVariant() << QStringList{QStringLiteral("/Applications"), QStringLiteral("~/Applications")};
    // A tilde path is expanded and a trailing slash is dropped, so "/opt/apps/" must come out as
    // "/opt/apps".
    QTest::newRow("folders of the user's choice")
        << QVariant(QVariantList{QStringLiteral("~/.local/share/applications"), QStringLiteral("/opt/apps/")})
        << QStringList{QStringLiteral("~/.local/share/applications"), QStringLiteral("/opt/apps")};
    // A relative path and a number are both rejected. With nothing left, the result is the two
    // standard folders, not an empty list, which would leave the scan with nowhere to look.
    QTest::newRow("nothing usable among them")
        << QVariant(QVariantList{QStringLiteral("relative"), 7})
        << QStringList{QStringLiteral("/Applications"), QStringLiteral("~/Applications")};
}

void tst_LocalHomebrewService::applicationDirectories()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, expected);
    ServiceHarness harness;
    if (stored.isValid())
        harness.defaults.setValue(QStringLiteral("applicationDirectories"), stored);
    // Empties the injected folder list so that the service derives it from the defaults; with a
    // list supplied, the stored value would not be what is tested.
    LocalHomebrewService& service
        = harness.start([](LocalHomebrewDependencies& d) { d.applicationDirectories.reset(); });
    expected.replaceInStrings(QStringLiteral("~"), harness.home());
    QCOMPARE(service.applicationDirectories(), expected);
    // The scan request and the state resolver must use the same folders as the getter, or a scan
    // could find applications in places the resolver doesn't consider.
    QCOMPARE(service.scanRequest().applicationDirectories, expected);
    QCOMPARE(service.localStateResolver().applicationDirectories, expected);
}

void tst_LocalHomebrewService::refreshPublishesAndTagsTheCrashReports()
{
    ServiceHarness harness;
    // The cask is placed on disk before the refresh, so the snapshot comes from a scan of real
    // files under the harness's Caskroom.
    harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
    LocalHomebrewService& service = harness.start();
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);

    waitForTask(service.refresh());
    QCOMPARE(service.brewVersion(), QStringLiteral("4.5.0"));
    QCOMPARE(service.installationSnapshot().installedCasks.keys(), QStringList{QStringLiteral("keka")});
    QCOMPARE(service.catalogStateRevision(), 1);
    const QMap<QString, QString> tags = CrashReportingClient::shared().tags();
    QCOMPARE(tags.value(QStringLiteral("brew.path")), harness.brew());
    QCOMPARE(tags.value(QStringLiteral("brew.version")), QStringLiteral("4.5.0"));
    QCOMPARE(tags.value(QStringLiteral("brew.caskroom")), harness.caskroom());

    // The same snapshot again still counts as a publication; the known version is not read again.
    waitForTask(service.refresh());
    QCOMPARE(snapshots.size(), 2);
    QCOMPARE(service.catalogStateRevision(), 2);
    // Two refreshes led to one probe: the first found no version and read it, the second kept
    // 4.5.0.
    QCOMPARE(harness.versionProbes, 1);

    // Without brew and Caskroom the scan still runs and every tag says so.
    harness.brewPath.reset();
    harness.version.reset();
    // A known version is not probed again, so without this call the refresh would keep reporting
    // 4.5.0 although brew is gone.
    service.clearBrewVersion();
    QDir(harness.caskroom()).removeRecursively();
    waitForTask(service.refresh());
    QCOMPARE(service.brewVersion(), std::nullopt);
    QVERIFY(service.installationSnapshot().installedCasks.isEmpty());
    // The shared tags still hold the values from the earlier refresh, so each must be overwritten
    // with "not found" and not just left unset.
    for (const char* key : {"brew.path", "brew.version", "brew.caskroom"})
        QCOMPARE(CrashReportingClient::shared().tags().value(QString::fromLatin1(key)), QStringLiteral("not found"));
}

void tst_LocalHomebrewService::refreshWithCrashReportingOffSetsNoTag()
{
    ServiceHarness harness;
    // Tags outlive a single test, so this version is one that no other test uses; finding it among
    // the tags could only mean that this refresh set it.
    harness.version = QStringLiteral("9.9.9-off");
    LocalHomebrewService& service = harness.start();
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), false);
    waitForTask(service.refresh());
    // Reporting is switched back on before the first comparison, because a failing QCOMPARE
    // returns at once and would leave it off for the tests that follow.
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), true);
    QCOMPARE(service.brewVersion(), QStringLiteral("9.9.9-off"));
    QCOMPARE(service.catalogStateRevision(), 1);
    QVERIFY(CrashReportingClient::shared().tags().value(QStringLiteral("brew.version")) != QStringLiteral("9.9.9-off"));
}

// Covers a refresh overtaken by a registration. Both finish, but the refresh must not publish a
// result scanned with the old catalogue.
void tst_LocalHomebrewService::registrationDuringARefreshScan()
{
    ServiceHarness harness;
    auto scanner = std::make_shared<HeldScanner>();
    scanner->holding = true;
    // This is what a full scan returns, whereas a rescan marks its result with an external
    // application name; the two marks tell below which one was published.
    scanner->next = snapshotWith({installed(QStringLiteral("keka"))});
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);

    bool refreshed = false;
    markingDone(service.refresh(), &refreshed);
    QTRY_COMPARE(scanner->heldCount(), 1);
    bool registered = false;
    markingDone(service.registerCatalog({cask(QStringLiteral("keka"), {QStringLiteral("Keka")}, std::nullopt)}), &registered);
    // The held queue is now the refresh's scan followed by the registration's rescan, and
    // releaseOldest relies on that order.
    QTRY_COMPARE(scanner->heldCount(), 2);

    // The refresh's scan began before the registration: it is scanned again, with the new catalogue.
    scanner->releaseOldest();
    // Releasing the outdated scan leads to a second full scan instead of a publication. It queues
    // behind the rescan, so the next release frees the rescan.
    QTRY_COMPARE(scanner->scans, 2);
    QCOMPARE(snapshots.size(), 0);
    QVERIFY(scanner->requests.last().catalog.tokens.contains(QStringLiteral("keka")));
    scanner->releaseOldest(); // the registration's rescan: the refresh has not published yet
    QTRY_VERIFY(registered);
    QCOMPARE(snapshots.size(), 1);
    QVERIFY(service.installationSnapshot().applications.externalAppNames.contains(QStringLiteral("rescanned")));
    scanner->releaseOldest(); // the refresh's second scan publishes once
    QTRY_VERIFY(refreshed);
    QCOMPARE(snapshots.size(), 2);
    QCOMPARE(scanner->scans, 2);
    // The refresh publishes last, so its unmarked scan result replaces the registration's
    // rescanned snapshot.
    QCOMPARE(service.installationSnapshot(), scanner->next);
}

void tst_LocalHomebrewService::newerRegistrationDropsTheOlderRescan()
{
    ServiceHarness harness;
    auto scanner = std::make_shared<HeldScanner>();
    scanner->holding = true;
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);

    bool first = false;
    bool second = false;
    // Each registration gets its own mark, so the published snapshot reveals whose rescan it came
    // from.
    scanner->rescanMark = QStringLiteral("first");
    markingDone(service.registerCatalog({cask(QStringLiteral("a"), {}, std::nullopt)}), &first);
    QTRY_COMPARE(scanner->heldCount(), 1);
    scanner->rescanMark = QStringLiteral("second");
    markingDone(service.registerCatalog({cask(QStringLiteral("b"), {}, std::nullopt)}), &second);
    QTRY_COMPARE(scanner->heldCount(), 2);
    // Both registrations are counted and the newer catalogue is already in force while the two
    // rescans are still held; the names of the first are replaced, not merged.
    QCOMPARE(service.packageCatalogGeneration(), 2u);
    QCOMPARE(service.caskDisplayNames().keys(), QStringList{QStringLiteral("b")});

    scanner->releaseOldest();
    // The overtaken registration still completes, so its caller isn't left waiting, but it
    // publishes nothing.
    QTRY_VERIFY(first);
    QCOMPARE(snapshots.size(), 0);
    scanner->releaseOldest();
    QTRY_VERIFY(second);
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(service.installationSnapshot().applications.externalAppNames, QSet<QString>{QStringLiteral("second")});
    QCOMPARE(scanner->rescans, 2);
}

void tst_LocalHomebrewService::newerRegistrationSupersedesOneStillBeingDerived()
{
    ServiceHarness harness;
    auto scanner = std::make_shared<HeldScanner>();
    scanner->holding = true;
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);

    // Back to back: whether the first is still being derived or already
    // rescanning when the second comes, only the second is kept and published.
    bool first = false;
    bool second = false;
    markingDone(service.registerCatalog({cask(QStringLiteral("a"), {QStringLiteral("Alpha")}, std::nullopt)}), &first);
    markingDone(service.registerCatalog({cask(QStringLiteral("b"), {QStringLiteral("Bravo")}, std::nullopt)}), &second);
    // One or two rescans may appear depending on how far the first registration got, so the loop
    // releases whatever is held until both tasks end. QTRY_VERIFY lets events run between rounds
    // and ends the test if neither progress nor completion comes in time.
    while (!first || !second) {
        QTRY_VERIFY((first && second) || scanner->heldCount() > 0);
        if (scanner->heldCount() > 0)
            scanner->releaseOldest();
    }
    QCOMPARE(service.caskDisplayNames().keys(), QStringList{QStringLiteral("b")});
    QCOMPARE(service.scanRequest().catalog.tokens, QSet<QString>{QStringLiteral("b")});
    // The last rescan must have run with the second catalogue alone; a leftover "a" here would
    // mean that the derived catalogues were mixed or applied in the wrong order.
    QCOMPARE(scanner->requests.last().catalog.tokens, QSet<QString>{QStringLiteral("b")});
    QCOMPARE(snapshots.size(), 1);
}

void tst_LocalHomebrewService::settingChangedDuringARescanRescansAgain()
{
    ServiceHarness harness;
    auto scanner = std::make_shared<HeldScanner>();
    scanner->holding = true;
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);

    bool registered = false;
    markingDone(service.registerCatalog({cask(QStringLiteral("a"), {}, std::nullopt)}), &registered);
    QTRY_COMPARE(scanner->heldCount(), 1);
    // Changing the ignored dates raises the revision while the rescan is held, so the result about
    // to be released rests on outdated state.
    service.setAdoptIgnored(QStringLiteral("a"), true);
    scanner->releaseOldest();
    // The released rescan is discarded and a new one takes its place in the queue. Only that
    // second one publishes, which gives two rescans but a single snapshot.
    QTRY_COMPARE(scanner->heldCount(), 1);
    QCOMPARE(snapshots.size(), 0);
    scanner->releaseOldest();
    QTRY_VERIFY(registered);
    QCOMPARE(scanner->rescans, 2);
    QCOMPARE(snapshots.size(), 1);
}

void tst_LocalHomebrewService::incompatibleCustomPrefixFindsNothing()
{
    ServiceHarness harness;
    // Points the service at the process-wide defaults, so the prefix it stores can be read there
    // and has to be removed again at the end of the test.
    harness.store = &UserDefaults::standard();
    LocalHomebrewService& service = harness.start([](LocalHomebrewDependencies& d) {
        d.brewBinaryProvider = liveBrewLocator();
        d.brewVersionProvider = liveBrewVersionProbe();
    });
    waitForTask(service.setCustomBrewPrefix(incompatiblePrefix()));
    QCOMPARE(UserDefaults::standard().stringValue(QStringLiteral("customBrewPrefix")), incompatiblePrefix());
    // The chosen prefix is stored as given, yet it yields no Caskroom, no version and no casks,
    // even on a machine where that folder exists.
    QCOMPARE(service.scanRequest().caskroomURL, std::nullopt);
    QCOMPARE(service.brewVersion(), std::nullopt);
    QVERIFY(service.installationSnapshot().installedCasks.isEmpty());
    for (const char* key : {"brew.path", "brew.version", "brew.caskroom"})
        QCOMPARE(CrashReportingClient::shared().tags().value(QString::fromLatin1(key)), QStringLiteral("not found"));
    UserDefaults::standard().remove(QStringLiteral("customBrewPrefix"));
}

void tst_LocalHomebrewService::customPrefixWithoutBrew()
{
    // A prefix that held Homebrew once: its Caskroom is still read, but no
    // other brew is taken in its place.
    ServiceHarness harness;
    harness.store = &UserDefaults::standard();
    UserDefaults::standard().setValue(QStringLiteral("customBrewPrefix"), harness.prefix());
    harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
    LocalHomebrewService& service = harness.start([](LocalHomebrewDependencies& d) {
        d.brewBinaryProvider = liveBrewLocator();
        d.brewVersionProvider = liveBrewVersionProbe();
        d.processRunner.reset();
    });
    waitForTask(service.refresh());
    QCOMPARE(service.brewVersion(), std::nullopt);
    QCOMPARE(service.installationSnapshot().installedCasks.keys(), QStringList{QStringLiteral("keka")});
    waitForTask(service.performUpgrade(QStringLiteral("keka")));
    // The upgrade ends in a state that maps to the alert for a missing Homebrew, carrying the
    // error's own description, and does not fall back to a brew elsewhere.
    QCOMPARE(CaskActionAlert::from(service.operationStore()->state(QStringLiteral("keka"))),
             CaskActionAlert::homebrewMissing(LocalHomebrewError::brewBinaryNotFound().errorDescription()));

    // brew is back: the next activation reads its version, since none is known.
    writeScript(harness.brew(), "echo 'Homebrew 5.0.14-37-g3583022'");
    // Created after the earlier refresh, so it counts only what the activation publishes.
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);
    harness.activation->activate();
    QTRY_COMPARE(snapshots.size(), 1);
    QCOMPARE(service.brewVersion(), QStringLiteral("5.0.14-37-g3583022"));
    UserDefaults::standard().remove(QStringLiteral("customBrewPrefix"));
}

void tst_LocalHomebrewService::forgettingTheCustomPrefix()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    // Makes 4.5.0 the known version first; without it, clearing the version would be no change and
    // only one signal would follow.
    waitForTask(service.refresh());
    QSignalSpy versions(&service, &LocalHomebrewService::brewVersionChanged);
    QSignalSpy prefixes(&service, &LocalHomebrewService::customBrewPrefixChanged);

    harness.version = QStringLiteral("4.6.1");
    bool done = false;
    // The task is left running instead of awaited, so the next two checks see the state between
    // the choice and the end of its refresh.
    markingDone(service.setCustomBrewPrefix(std::nullopt), &done);
    // Readers see the choice at once, before the refresh ends.
    QCOMPARE(service.customBrewPrefix(), std::nullopt);
    QVERIFY(!harness.defaults.contains(QStringLiteral("customBrewPrefix")));
    QTRY_VERIFY(done);
    QCOMPARE(prefixes.size(), 1);
    QCOMPARE(versions.size(), 2); // cleared, then read again
    QCOMPARE(service.brewVersion(), QStringLiteral("4.6.1"));

    // An empty text is kept as chosen but not stored.
    waitForTask(service.setCustomBrewPrefix(QString()));
    // An empty string stays distinct from std::nullopt in memory, but since the key is not stored,
    // that distinction does not reach the next start.
    QCOMPARE(service.customBrewPrefix(), std::optional<QString>(QString()));
    QVERIFY(!harness.defaults.contains(QStringLiteral("customBrewPrefix")));
}

void tst_LocalHomebrewService::activationWithAKnownVersionScansNothing()
{
    ServiceHarness harness;
    auto scanner = std::make_shared<HeldScanner>();
    LocalHomebrewService& service = harness.start([&](LocalHomebrewDependencies& d) { d.softwareScanner = scanner; });
    // The first activation finds no known version and therefore scans once; that refresh learns
    // 4.5.0, which is what makes the second activation do nothing.
    harness.activation->activate();
    QTRY_COMPARE(scanner->scans, 1);
    QCOMPARE(service.brewVersion(), QStringLiteral("4.5.0"));
    harness.activation->activate();
    // Lets work queued by the second activation start, so the unchanged count does not simply come
    // from checking too early.
    QCoreApplication::processEvents();
    QCOMPARE(scanner->scans, 1);
}

void tst_LocalHomebrewService::localStateQueries()
{
    ServiceHarness harness;
    harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
    harness.placeApplication(QStringLiteral("Charles.app"), QStringLiteral("4.2"));
    LocalHomebrewService& service = harness.start();
    const Cask keka = applicationCask(QStringLiteral("keka"), QStringLiteral("Keka.app"), QStringLiteral("1.1.28"));
    const Cask charles = applicationCask(QStringLiteral("charles"), QStringLiteral("Charles.app"), QStringLiteral("4.2"));
    // Registering first gives the refresh a catalogue to match against, which is how Charles.app
    // on disk is tied to the charles cask although Homebrew did not install it.
    waitForTask(service.registerCatalog({keka, charles}));
    waitForTask(service.refresh());
    QVERIFY(service.localStateResolver().hasRegisteredApplicationCatalog);

    QCOMPARE(service.externalApplicationVersion(charles), QStringLiteral("4.2"));
    // Installed by Homebrew: no outside version, though its application is on disk.
    QCOMPARE(service.externalApplicationVersion(keka), std::nullopt);
    QVERIFY(service.installationDates(QStringLiteral("keka")));
    QCOMPARE(service.installationDates(QStringLiteral("absent")), std::nullopt);

    // The same token with another version: the list holds charles 4.2, keka and charles 5.0, and
    // the result must have two entries, with the last charles winning.
    Cask laterCharles = charles;
    laterCharles.version = QStringLiteral("5.0");
    const QHash<QString, CaskLocalState> states = service.localStates({charles, keka, laterCharles});
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.value(QStringLiteral("keka")).installationSource, CaskInstallationSource::homebrew);
    QCOMPARE(states.value(QStringLiteral("charles")), service.localStateResolver().resolve(laterCharles));
    QVERIFY(service.localStates({}).isEmpty());
}

// Runs with a QCoreApplication only, so no display is needed, while queued events and tasks still
// have an event loop.
QTEST_GUILESS_MAIN(tst_LocalHomebrewService)
#include "tst_LocalHomebrewService.moc"
