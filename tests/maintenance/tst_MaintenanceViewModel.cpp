// The maintenance model over real parts: a local Homebrew service and a
// catalogue model on a temporary machine, the live probe running a fake
// `brew` script in the prefix, real cache folders, and a loopback server
// standing in for the GitHub REST API.

#include "maintenance/LatestReleaseChecker.h"
#include "maintenance/MaintenanceViewModel.h"
#include "maintenance/MaintenanceTexts.h"
#include "maintenance/SystemMaintenanceProbe.h"

#include "homebrew/SystemHomebrewCommandExecutor.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include "../catalog_model/CatalogModelHarness.h"
#include "../installed/InstalledTrees.h"
#include "EndlessBodyServer.h"
#include "FifoGate.h"
#include "FileTree.h"
#include "LoopbackHttpServer.h"
#include "MaintenanceTrees.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

using TaskState = MaintenanceViewModel::TaskState;
using OptionalCount = std::optional<qint64>;
using OptionalText = std::optional<QString>;
using OptionalDate = std::optional<QDateTime>;
using Outcome = MaintenanceCommandOutcome;
// Lets the summary tables carry these types as columns.
Q_DECLARE_METATYPE(OptionalCount)
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OptionalDate)
Q_DECLARE_METATYPE(DiskBytes)

namespace {

// One `brew` for every command: it logs each run's start and end, prints
// "<command>.txt" beside it, exits with "<command>.status", waits at a
// named pipe "gate-<command>" when there is one, and hangs when
// "<command>.hang" exists. A dry run's command is "<name>-dry-run".
const QByteArray fakeBrew = "#!/bin/sh\n"
                            "dir=\"$(dirname \"$0\")/../fake\"\n"
                            "command=\"$1\"; [ \"$2\" = --dry-run ] && command=\"$1-dry-run\"\n"
                            "echo \"$command start\" >> \"$dir/log\"\n"
                            "[ -e \"$dir/$command.hang\" ] && exec sleep 1000\n"
                            "if [ -p \"$dir/gate-$command\" ]; then read go < \"$dir/gate-$command\"; fi\n"
                            "[ -e \"$dir/$command.txt\" ] && cat \"$dir/$command.txt\"\n"
                            "echo \"$command end\" >> \"$dir/log\"\n"
                            "exit \"$(cat \"$dir/$command.status\" 2>/dev/null || echo 0)\"\n";

// The size in brackets is what a scan takes for the old versions: 1.2 × 1,048,576 = 1,258,291.2,
// cut to 1,258,291 bytes.
const QByteArray cleanupDryRun = "Would remove: /home/linuxbrew/.linuxbrew/Cellar/x264/r2795... (11 files, 1.2MB)\n";
// The lines after the heading are the formulae a scan lists, here two.
const QByteArray autoremoveDryRun = "==> Would autoremove 2 unneeded formulae:\ngpatch\npkg-config\n";

Freshness update(const char* tag)
{
    return Freshness::updateAvailable(QString::fromLatin1(tag));
}

// The model on a temporary machine, with the pieces a test reaches for.
class Machine {
public:
    // The minute is far more than the script needs, so a run does not reach its limit unless a
    // test asks for a shorter one.
    explicit Machine(MaintenanceRunLimits limits = quickLimits(1min))
    {
        // Brings the "fake" folder into being: the script appends its log there, and tests put
        // pipes and answers into it before the first run.
        writeFile(fake(QStringLiteral("keep")));
        writeFile(harness.local.brew(), fakeBrew);
        QFile::setPermissions(harness.local.brew(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Tests that need another probe, other folders or another release look-up set them between
        // here and start(), which hands the present values to the model.
        probe = std::make_shared<SystemMaintenanceProbe>(limits);
    }

    // Only the limit of a run varies; the remaining values are the same for every machine.
    static MaintenanceRunLimits quickLimits(std::chrono::milliseconds limit)
    {
        return {limit, {QStringLiteral("/usr/bin/pgrep"), 100ms, 100ms}, 10s};
    }

    // Builds the services and the model; `adjust` may change the local service first.
    MaintenanceViewModel& start(const ServiceHarness::Adjust& adjust = {},
                                std::shared_ptr<BrewAPIClientProtocol> client = {})
    {
        // The harness comes first, because the model is built on its services.
        harness.start(std::move(client), adjust);
        MaintenanceViewModelDependencies dependencies;
        dependencies.probe = probe;
        dependencies.folders = folders;
        dependencies.clock = harness.clock.clock();
        // The command prints a fixed path instead of looking for a compiler, so the check passes
        // wherever there is a shell, and its detail text is known in advance.
        dependencies.developerTools = {QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo /usr/bin/cc")},
                                       QStringLiteral("maintenance.check.cc.label"),
                                       QStringLiteral("maintenance.check.cc.pass"),
                                       QStringLiteral("maintenance.check.cc.fail")};
        // Left unset, the model keeps its own way of asking for releases, which
        // releaseFreshnessAgainstTheServer() points at a loopback server.
        if (latestReleaseTag)
            dependencies.latestReleaseTag = latestReleaseTag;
        dependencies.metadataAccount = [] { return std::optional<QString>(QStringLiteral("vorlance-makers")); };
        model = std::make_unique<MaintenanceViewModel>(
            *harness.local, *harness, [this]() -> QCoro::Task<> {
                // Counts the requests to clear the image cache, so tests can tell that a row other
                // than the icon cache does not send one.
                ++imageCacheClears;
                co_return;
            },
            harness.local.defaults, std::move(dependencies));
        return *model;
    }

    // The script finds the same folder from its own place, as "../fake" beside the folder it lies
    // in.
    QString fake(const QString& name) const { return harness.local.prefix() + QStringLiteral("/fake/") + name; }
    QStringList log() const
    {
        return QString::fromUtf8(readFile(fake(QStringLiteral("log")))).split(u'\n', Qt::SkipEmptyParts);
    }

    CatalogModelHarness harness;
    QTemporaryDir caches;
    // The initialisers use `caches`, which therefore has to be declared before it. Neither folder
    // is created here; a test that needs one writes a file into it.
    MaintenanceFolders folders{caches.filePath(QStringLiteral("Homebrew")),
                               caches.filePath(QStringLiteral("Tarnova/icons"))};
    std::shared_ptr<MaintenanceProbing> probe;
    MaintenanceViewModelDependencies::LatestReleaseTag latestReleaseTag;
    int imageCacheClears = 0;
    // Declared last so that it is destroyed first, while the services, the probe and the counter
    // it refers to still exist.
    std::unique_ptr<MaintenanceViewModel> model;
};

// Reads of the version of `brew` that wait until the test answers them.
class HeldVersionReads {
public:
    BrewVersionProvider provider()
    {
        // Each call begins a read of its own, so two reads at once would count as two waiting.
        return [this] { return read(); };
    }
    // Lets every waiting read end with `version`, and later ones at once.
    void answer(const std::optional<QString>& version)
    {
        // Both values are set before any event fires, since a resumed read returns the answer as
        // it stands at that moment.
        answer_ = version;
        answered_ = true;
        for (const auto& read : waiting_)
            read->fire();
        waiting_.clear();
    }
    // Lets a test wait until the service has really begun its read before it looks at the card.
    qsizetype waiting() const { return waiting_.size(); }
    // Later reads wait again. The old answer stays but is not handed out until answer() replaces
    // it.
    void hold() { answered_ = false; }

private:
    QCoro::Task<std::optional<QString>> read()
    {
        if (!answered_) {
            // The event lies in an allocation of its own, so the reference held across the wait
            // stays good while further reads join the queue.
            DeferredEvent& event = *waiting_.emplace_back(std::make_unique<DeferredEvent>());
            co_await event.wait();
        }
        co_return answer_;
    }

    std::deque<std::unique_ptr<DeferredEvent>> waiting_;
    std::optional<QString> answer_;
    bool answered_ = false;
};

// A queued cask operation, as the store holds one.
void markQueued(CaskOperationStore& store, const QString& token)
{
    // Nothing is run: the queued state alone makes the store count the cask as busy, which is what
    // blocks a Homebrew update.
    store.apply(CaskOperationEvent::queue(CaskAction::installing), token);
}

} // namespace

class tst_MaintenanceViewModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void healthSummary_data();
    void healthSummary();
    void statusSummary_data();
    void statusSummary();
    void relativeDates_data();
    void relativeDates();
    void startsFromTheStoredRun();
    void healthChecksRunAndPersist();
    void homebrewUpdateRunsOncePerProcess();
    void aHomebrewUpdateAskedAgainWhileItRunsRunsOnce();
    void syncCollectionLoadsOnce();
    void releaseFreshnessAgainstTheServer();
    void endlessReleaseAnswersKeepNothing();
    void scanStoresSixMeasurementsInOrder();
    void cleanCategory_data();
    void cleanCategory();
    void cleanedRowsStayCleaned();
    void cleanUpRefusedOrWaitingBesideACaskOperation();
    void caskOperationWaitsForACleanUp();
    void aQuitStartsNothingNew();
    void cacheCleanUpLeavesTheHomeFolderAlone();
    void cacheCleanUpLeavesTheUsersFiles();
    void cacheRefusedSinceItsScanOffersNothing();
    void homebrewCardWhileBrewIsRead_data();
    void homebrewCardWhileBrewIsRead();
    void foldersAndPrefix();
    void countsTheCasksHomebrewManages_data();
    void countsTheCasksHomebrewManages();
};

void tst_MaintenanceViewModel::init()
{
    // The expected texts are written out in English, with English numbers and plurals. Qt Test
    // calls this before every test row, so the machine's own locale plays no part.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void tst_MaintenanceViewModel::healthSummary_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<OptionalCount>("advisories");
    QTest::addColumn<QString>("key");

    QTest::newRow("never run") << false << OptionalCount() << "maintenance.health.summary.notRun";
    // A run under way hides the count of the last one, here three.
    QTest::newRow("running wins") << true << OptionalCount(3) << "maintenance.health.summary.running";
    QTest::newRow("all clear") << false << OptionalCount(0) << "maintenance.health.summary.allClear";
    QTest::newRow("three advisories") << false << OptionalCount(3) << "maintenance.health.summary.advisories";
}

void tst_MaintenanceViewModel::healthSummary()
{
    QFETCH(bool, running);
    QFETCH(OptionalCount, advisories);
    QFETCH(QString, key);
    // The text with a number comes from the function that fills in the plural form; the others are
    // looked up by key.
    const QString expected = key.endsWith(QLatin1String("advisories"))
        ? LocalizedStringResource::maintenanceHealthSummaryAdvisories(3).toString()
        : localized(key);
    QCOMPARE(healthSummaryText(running, advisories), expected);
}

void tst_MaintenanceViewModel::statusSummary_data()
{
    QTest::addColumn<OptionalCount>("advisories");
    QTest::addColumn<DiskBytes>("bytes");
    QTest::addColumn<OptionalDate>("checked");
    QTest::addColumn<OptionalCount>("reclaimable");
    QTest::addColumn<OptionalText>("line");

    // Two hours before the fixed "now" that statusSummary() passes in.
    const QDateTime twoHoursAgo = utc("2026-12-14T10:00:00");
    using enum DiskCategoryID;
    QTest::newRow("first start") << OptionalCount() << DiskBytes() << OptionalDate() << OptionalCount()
                                 << OptionalText();
    // The applications' size is known but is not space to be freed, so the sum is absent rather
    // than 0.
    QTest::newRow("applications never count") << OptionalCount() << DiskBytes{{apps, 5000000}} << OptionalDate()
                                              << OptionalCount() << OptionalText();
    // Absent and 0 differ here: a measured 0 gives a sum of 0, yet the line still has nothing to
    // say.
    QTest::newRow("a cache of 0: measured, nothing to say")
        << OptionalCount() << DiskBytes{{cache, 0}} << OptionalDate() << OptionalCount(0) << OptionalText();
    QTest::newRow("all clear") << OptionalCount(0) << DiskBytes() << OptionalDate() << OptionalCount()
                               << OptionalText(QStringLiteral("All clear"));
    // The sum takes 1,500,000 + 1 + 0 and leaves the applications' 9,000,000,000 out. 1,500,001
    // bytes are then shown as 1.5 MB.
    QTest::newRow("all three parts")
        << OptionalCount(3) << DiskBytes{{apps, 9000000000}, {cache, 1500000}, {orphans, 1}, {imageCache, 0}}
        << OptionalDate(twoHoursAgo) << OptionalCount(1500001)
        << OptionalText(QStringLiteral("3 items to review · 1.5 MB can be freed · Checked 2 hours ago"));
    // A sum of exactly 1 is not shown as a size: the line says that there is something to free but
    // not how much.
    QTest::newRow("one advisory, orphans that could not be measured")
        << OptionalCount(1) << DiskBytes{{cache, 0}, {orphans, 1}} << OptionalDate() << OptionalCount(1)
        << OptionalText(QStringLiteral("1 item to review · Some space can be freed; its size couldn't be measured"));
}

void tst_MaintenanceViewModel::statusSummary()
{
    QFETCH(OptionalCount, advisories);
    QFETCH(DiskBytes, bytes);
    QFETCH(OptionalDate, checked);
    QFETCH(OptionalCount, reclaimable);
    QFETCH(OptionalText, line);
    QCOMPARE(reclaimableBytes(bytes), reclaimable);
    // The line gets the sum as computed from the row's bytes, so the two functions are tested in
    // the way they are used together.
    QCOMPARE(statusSummaryLine(advisories, reclaimableBytes(bytes), checked, utc("2026-12-14T12:00:00")), line);
}

void tst_MaintenanceViewModel::relativeDates_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    const QLocale english(QStringLiteral("en_US"));

    QTest::newRow("now") << utc("2026-12-14T12:00:00") << "now" << english;
    QTest::newRow("seconds") << utc("2026-12-14T11:59:30") << "30 seconds ago" << english;
    // 4 minutes and 59 seconds ago: whole units are counted, so this is not rounded up to 5.
    QTest::newRow("minutes, whole") << utc("2026-12-14T11:55:01") << "4 minutes ago" << english;
    // 25 hours, so one whole day. English has a word for it, which takes the place of "1 day ago".
    QTest::newRow("yesterday") << utc("2026-12-13T11:00:00") << "yesterday" << english;
    QTest::newRow("days") << utc("2026-12-10T12:00:00") << "4 days ago" << english;
    // Nine days hold one whole week, so the text changes from days to weeks.
    QTest::newRow("last week") << utc("2026-12-05T12:00:00") << "last week" << english;
    QTest::newRow("months") << utc("2026-09-01T12:00:00") << "3 months ago" << english;
    // More than a year ago, so the year wins over the thirteen months.
    QTest::newRow("last year") << utc("2025-11-01T12:00:00") << "last year" << english;
    QTest::newRow("ahead") << utc("2026-12-14T15:00:00") << "in 3 hours" << english;
    // The C locale spells one unit out as a number instead of using a word for it, and in the
    // singular.
    QTest::newRow("one minute, C locale") << utc("2026-12-14T11:59:00") << "1 minute ago" << QLocale::c();
    QTest::newRow("one hour ahead, C locale") << utc("2026-12-14T13:00:00") << "in 1 hour" << QLocale::c();
    // The invalid date sends this row to the checks of the byte texts, which have no moment to
    // compare.
    QTest::newRow("zero bytes are a number") << QDateTime() << QString() << english;
}

void tst_MaintenanceViewModel::relativeDates()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    if (!moment.isValid()) {
        QCOMPARE(diskByteCountText(0), QStringLiteral("0 bytes"));
        // Decimal units: 1,500,000 bytes are 1.5 MB, not 1.4.
        QCOMPARE(diskByteCountText(1500000), QStringLiteral("1.5 MB"));
        return;
    }
    QCOMPARE(relativeDateText(moment, utc("2026-12-14T12:00:00"), locale), text);
}

void tst_MaintenanceViewModel::startsFromTheStoredRun()
{
    {
        Machine machine;
        // Stored before the model is built, because the test looks at what the model shows from
        // the start without running anything.
        machine.harness.local.defaults.setValue(MaintenanceViewModel::lastCheckedKey, utc("2026-12-14T11:00:00"));
        machine.harness.local.defaults.setValue(MaintenanceViewModel::advisoryCountKey, qint64(2));
        MaintenanceViewModel& model = machine.start();
        QCOMPARE(model.advisoryCount(), OptionalCount(2));
        QCOMPARE(model.lastChecked(), OptionalDate(utc("2026-12-14T11:00:00")));
        // The count and the date outlast a restart; the single checks do not, so the list is empty
        // although two advisories are told.
        QVERIFY(model.checks().isEmpty());
        // Stored for 11:00 and shown as an hour ago, so the harness's clock stands at 12:00.
        QCOMPARE(model.statusSummaryLine(), OptionalText(QStringLiteral("2 items to review · Checked 1 hour ago")));
        QCOMPARE(model.statusSummaryText(), QStringLiteral("2 items to review · Checked 1 hour ago"));
        QCOMPARE(model.brewFreshness(), Freshness::unknown());
        QVERIFY(model.diskBytes().isEmpty());
    }
    {
        Machine machine;
        // A text is not accepted as the count, even though it reads as a number. The model then
        // behaves as if no check had run.
        machine.harness.local.defaults.setValue(MaintenanceViewModel::advisoryCountKey, QStringLiteral("2"));
        MaintenanceViewModel& model = machine.start();
        QCOMPARE(model.advisoryCount(), OptionalCount());
        QCOMPARE(model.healthSummaryText(), localized(QStringLiteral("maintenance.health.summary.notRun")));
        QCOMPARE(model.statusSummaryLine(), OptionalText());
        QCOMPARE(model.statusSummaryText(), QString());
    }
}

void tst_MaintenanceViewModel::healthChecksRunAndPersist()
{
    Machine machine;
    writeFile(machine.fake(QStringLiteral("doctor.txt")), readFixture(QStringLiteral("maintenance/doctor-three-warnings.txt")));
    // The doctor exits with 1 when it has warnings. The checks below must treat that as findings,
    // not as a failed run.
    writeFile(machine.fake(QStringLiteral("doctor.status")), "1");
    FifoGate gate(machine.fake(QStringLiteral("gate-doctor")));
    MaintenanceViewModel& model = machine.start();
    // Collapsed by hand, so that the check further down shows the run opening the list again when
    // it finds advisories.
    model.setAdvisoriesExpanded(false);

    bool done = false;
    // The task runs up to its first wait before this returns, so the running state can be checked
    // on the next line without the event loop.
    markingDone(model.runHealthChecks(), &done);
    QVERIFY(model.doctorRunning());
    QCOMPARE(model.healthSummaryText(), localized(QStringLiteral("maintenance.health.summary.running")));
    // A second press while checks run changes nothing.
    waitForTask(model.runHealthChecks());
    QTRY_COMPARE(machine.log(), QStringList{QStringLiteral("doctor start")});
    gate.release();
    QTRY_VERIFY(done);

    QStringList ids;
    for (const HealthCheck& check : model.checks())
        ids.append(check.id);
    // Homebrew and the developer tools come first, then the doctor's warnings numbered from 0 in
    // the order they were printed.
    QCOMPARE(ids, (QStringList{QStringLiteral("brew"), QStringLiteral("clt"), QStringLiteral("doctor-0"),
                               QStringLiteral("doctor-1"), QStringLiteral("doctor-2")}));
    QCOMPARE(model.checks().at(0).status, HealthCheck::Status::pass);
    QCOMPARE(model.checks().at(1).detail, localized(QStringLiteral("maintenance.check.cc.pass"),
                                                    {QStringLiteral("/usr/bin/cc")}));
    // The three warnings and nothing else: the two checks that passed do not count.
    QCOMPARE(model.advisoryCount(), OptionalCount(3));
    QVERIFY(model.advisoriesExpanded());
    QVERIFY(!model.doctorRunning());
    QCOMPARE(model.lastChecked(), OptionalDate(machine.harness.clock.now()));
    // One start and one end, so the second press did not queue another doctor behind the first.
    QCOMPARE(machine.log(), (QStringList{QStringLiteral("doctor start"), QStringLiteral("doctor end")}));

    // A restart shows the stored outcome.
    MaintenanceViewModelDependencies dependencies;
    // A second model on the same stored settings, with no run of its own, in place of a restarted
    // program.
    dependencies.probe = machine.probe;
    MaintenanceViewModel again(*machine.harness.local, *machine.harness, {}, machine.harness.local.defaults,
                               dependencies);
    QCOMPARE(again.advisoryCount(), OptionalCount(3));
    QCOMPARE(again.lastChecked(), OptionalDate(machine.harness.clock.now()));
}

void tst_MaintenanceViewModel::homebrewUpdateRunsOncePerProcess()
{
    Machine machine;
    int releaseRequests = 0;
    // An empty answer stands for "no release found". The counter is what matters here, as it shows
    // when the model asks.
    machine.latestReleaseTag = [&](QString, QString) -> QCoro::Task<std::optional<QString>> {
        ++releaseRequests;
        co_return std::nullopt;
    };
    bool updateFails = true;
    // Reads the flag at each run, so the same runner can fail first and succeed later.
    machine.harness.local.runner->answer = [&](const QStringList&) {
        return BrewProcessResult{updateFails ? 1 : 0, {}, false};
    };
    MaintenanceViewModel& model = machine.start();
    CaskOperationStore& store = *machine.harness.local->operationStore();

    // A cask operation in progress: refused without a trace.
    markQueued(store, QStringLiteral("keka"));
    waitForTask(model.updateHomebrew());
    QCOMPARE(model.homebrewState(), TaskState::idle);
    // The recorded runs show that the refusal came before anything was started, not after a
    // failure.
    QVERIFY(machine.harness.local.runner->runs.isEmpty());
    store.apply(CaskOperationEvent::clear(), QStringLiteral("keka"));

    // A failure goes back to idle, says so and leaves the freshness alone.
    waitForTask(model.updateHomebrew());
    QCOMPARE(model.homebrewState(), TaskState::idle);
    QVERIFY(model.homebrewFailed());
    QCOMPARE(releaseRequests, 0);
    QVERIFY(store.state(MaintenanceViewModel::homebrewUpdateToken).has_value()); // the failure is the store's

    // The next attempt clears the failure first, then succeeds once for good.
    updateFails = false;
    // Set up after the failure, so the one change it counts is the flag being cleared by the next
    // attempt.
    QSignalSpy failedChanges(&model, &MaintenanceViewModel::homebrewFailedChanged);
    waitForTask(model.updateHomebrew());
    QCOMPARE(failedChanges.count(), 1);
    QVERIFY(!model.homebrewFailed());
    QCOMPARE(model.homebrewState(), TaskState::done);
    QCOMPARE(releaseRequests, 2); // forced past the hour: Homebrew, then the metadata
    // Done is final for this button: a further press must leave the number of recorded runs as it
    // is.
    const qsizetype runs = machine.harness.local.runner->runs.size();
    waitForTask(model.updateHomebrew());
    QCOMPARE(machine.harness.local.runner->runs.size(), runs);
}

void tst_MaintenanceViewModel::aHomebrewUpdateAskedAgainWhileItRunsRunsOnce()
{
    Machine machine;
    machine.latestReleaseTag = [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    FifoGate update(machine.fake(QStringLiteral("gate-update")));
    // Without the harness's recording runner the service starts the script as a real process, so
    // the log and the pipe come into play.
    MaintenanceViewModel& model = machine.start([](LocalHomebrewDependencies& d) { d.processRunner.reset(); });

    bool updated = false;
    markingDone(model.updateHomebrew(), &updated);
    // The script has logged its start and now waits at the pipe, so the next request meets an
    // update that is certainly running.
    QTRY_COMPARE(machine.log(), QStringList{QStringLiteral("update start")});
    // Asked again while it runs: nothing more.
    waitForTask(model.updateHomebrew());
    // One update: `brew update` twice, the second taking in what the first fetched.
    update.release();
    // Three lines are the first run's start and end and the second run's start. The second now
    // waits at the same pipe, which needs a release of its own.
    QTRY_COMPARE(machine.log().size(), 3);
    waitForTask(model.updateHomebrew());
    update.release();
    QTRY_VERIFY(updated);
    // Neither of the two extra requests left a trace: the log holds the two runs of a single
    // update.
    QCOMPARE(model.homebrewState(), TaskState::done);
    QCOMPARE(machine.log(), (QStringList{QStringLiteral("update start"), QStringLiteral("update end"),
                                         QStringLiteral("update start"), QStringLiteral("update end")}));
}

void tst_MaintenanceViewModel::syncCollectionLoadsOnce()
{
    LoopbackHttpServer api;
    // An empty catalogue is a valid answer, and the count of requests is what shows whether it was
    // loaded.
    api.setRoute(QStringLiteral("/api/cask.json"), LoopbackHttpServer::Response{200, "[]", {}});
    Machine machine;
    int releaseRequests = 0;
    machine.latestReleaseTag = [&](QString, QString) -> QCoro::Task<std::optional<QString>> {
        ++releaseRequests;
        co_return std::nullopt;
    };
    MaintenanceViewModel& model
        = machine.start({}, std::make_shared<BrewAPIClient>(api.baseUrl()));

    bool first = false;
    markingDone(model.syncCollection(), &first);
    // The state changes before the first wait, which is what makes a second press return without
    // another request.
    QCOMPARE(model.syncState(), TaskState::running);
    waitForTask(model.syncCollection()); // a second press while loading
    QTRY_VERIFY(first);
    QCOMPARE(api.requestCount(QStringLiteral("/api/cask.json")), 1);
    QCOMPARE(model.syncState(), TaskState::done);
    // A finished sync looks for new releases too: one request for Homebrew and one for the
    // metadata.
    QCOMPARE(releaseRequests, 2);

    // From done it runs again.
    waitForTask(model.syncCollection());
    // Unlike the Homebrew update, a sync that is done can be asked for again.
    QCOMPARE(api.requestCount(QStringLiteral("/api/cask.json")), 2);
}

void tst_MaintenanceViewModel::releaseFreshnessAgainstTheServer()
{
    // The server's address goes into the standard settings, not into the machine's own, so the
    // change is kept to this test's scope.
    ScopedStandardDefaults standard;
    LoopbackHttpServer github;
    UserDefaults::standard().setValue(ReleaseSources::gitHubAPIBaseURLKey, github.baseUrl().toString());
    const QString brewRelease = QStringLiteral("/repos/Homebrew/brew/releases/latest");
    const QString collectionRelease = QStringLiteral("/repos/vorlance-makers/Vorlance/releases/latest");
    const auto json = [](int status, const QByteArray& body) {
        return LoopbackHttpServer::Response{status, body, {{"Content-Type", "application/json"}}};
    };
    // Counts since the server started, Homebrew's first. The numbers below therefore only grow,
    // and an unchanged pair means that nothing was asked.
    const auto requests = [&] {
        return std::pair(github.requestCount(brewRelease), github.requestCount(collectionRelease));
    };
    const auto forbidden = json(403, R"({"message":"API rate limit exceeded"})");

    Machine machine;
    // The metadata in use carries the tag "v2024.05.01", against which the server's answers are
    // compared.
    machine.harness.makeMetadataServices(
        R"({"version":1,"generatedDate":"2024-05-01","releaseTag":"v2024.05.01","categories":{},"tokenToCategory":{}})");
    MaintenanceViewModel& model = machine.start();
    waitForTask(machine.harness.local->refresh()); // reads brew 4.5.0
    waitForTask(machine.harness.categories->loadBundledCategories());
    UserDefaults& defaults = machine.harness.local.defaults;

    // Both fail (a 403 and a body that is not JSON): nothing stored, so the next look asks again.
    github.setRoute(brewRelease, forbidden);
    // The closing brace is missing, so the status is good but the body cannot be read.
    github.setRoute(collectionRelease, json(200, R"({"tag_name":"2024.05.01")"));
    waitForTask(model.refreshFreshness(false));
    QCOMPARE(requests(), std::pair(1, 1));
    QVERIFY(!defaults.contains(ReleaseFreshnessKeys::checkedAt));
    QCOMPARE(model.brewFreshness(), Freshness::unknown());
    QCOMPARE(model.collectionFreshness(), Freshness::unknown());

    // Only the metadata answers: its tag is kept and the hour starts.
    github.setRoute(collectionRelease, json(200, R"({"tag_name":"2024.05.01"})"));
    waitForTask(model.refreshFreshness(false));
    // Asked again although no time has passed, because the failed look stored no time.
    QCOMPARE(requests(), std::pair(2, 2));
    QCOMPARE(defaults.stringValue(ReleaseFreshnessKeys::latestCollectionTag), OptionalText(QStringLiteral("2024.05.01")));
    // One answer out of two is enough to start the hour, so Homebrew's missing answer is not asked
    // for again until the hour is over or a look is forced.
    QCOMPARE(defaults.dateValue(ReleaseFreshnessKeys::checkedAt), OptionalDate(machine.harness.clock.now()));
    QCOMPARE(model.brewFreshness(), Freshness::unknown());
    // "2024.05.01" from the server matches "v2024.05.01" in the metadata: the leading "v" makes no
    // difference.
    QCOMPARE(model.collectionFreshness(), Freshness::current());

    // Within the hour nothing is asked; forced, both are.
    github.setRoute(brewRelease, json(200, R"({"tag_name":"4.6.2"})"));
    github.setRoute(collectionRelease, json(200, R"({"tag_name":"v2024.06.01"})"));
    // Ten minutes, well within the hour.
    machine.harness.clock.advance(600);
    waitForTask(model.refreshFreshness(false));
    QCOMPARE(requests(), std::pair(2, 2));
    waitForTask(model.refreshFreshness(true));
    QCOMPARE(requests(), std::pair(3, 3));
    QCOMPARE(model.brewFreshness(), update("4.6.2")); // 4.5.0 is installed
    // The tag is shown without the "v" the server sent.
    QCOMPARE(model.collectionFreshness(), update("2024.06.01"));

    // The forced look renewed the hour.
    machine.harness.clock.advance(3599);
    // 3,599 seconds after the forced look and 4,199 after the first one that was stored. Had the
    // hour not been renewed, this would ask again.
    waitForTask(model.refreshFreshness(false));
    QCOMPARE(requests(), std::pair(3, 3));
    // One second more makes exactly 3,600, and the limit is already reached at that point.
    machine.harness.clock.advance(1);
    github.setRoute(brewRelease, json(200, R"({"tag_name":"4.5.0"})"));
    waitForTask(model.refreshFreshness(false));
    QCOMPARE(requests(), std::pair(4, 4));
    // The tag equals the installed 4.5.0, so the update offered before is taken back.
    QCOMPARE(model.brewFreshness(), Freshness::current());
}

void tst_MaintenanceViewModel::endlessReleaseAnswersKeepNothing()
{
    // Homebrew's release floods, the metadata's drips: each ends at its limit.
    EndlessBodyServer flood(EndlessBodyServer::Body::flood);
    EndlessBodyServer drip(EndlessBodyServer::Body::drip);
    // Each checker can reach just one of its limits: the flood passes 64 KiB long before ten
    // minutes, and the drip runs into 300 ms long before 1 MiB. So both kinds of stop are tested.
    LatestReleaseChecker floodChecker(nullptr, flood.baseUrl(), 10s, {64 * 1024, 10min});
    LatestReleaseChecker dripChecker(nullptr, drip.baseUrl(), 10s, {1024 * 1024, 300ms});
    Machine machine;
    machine.latestReleaseTag = [&](QString owner, QString repository) {
        // The owner tells the two requests apart, as a look asks for Homebrew's release and the
        // metadata's through the same function.
        return (owner == ReleaseSources::homebrewOwner ? floodChecker : dripChecker).latestTag(owner, repository);
    };
    MaintenanceViewModel& model = machine.start();
    UserDefaults& defaults = machine.harness.local.defaults;

    waitForTask(model.refreshFreshness(false));
    // Both servers were reached, so the empty results below come from answers that were cut off,
    // not from requests that were never sent.
    QTRY_COMPARE(std::pair(flood.connections(), drip.connections()), std::pair(1, 1));
    QVERIFY(!defaults.contains(ReleaseFreshnessKeys::checkedAt));
    QVERIFY(!defaults.contains(ReleaseFreshnessKeys::latestBrewTag));
    QVERIFY(!defaults.contains(ReleaseFreshnessKeys::latestCollectionTag));
    QCOMPARE(model.brewFreshness(), Freshness::unknown());
    QCOMPARE(model.collectionFreshness(), Freshness::unknown());

    // Nothing started the hour, so the next look asks again. A request the
    // client gave up on early may reach the server's accept after the look.
    waitForTask(model.refreshFreshness(false));
    QTRY_COMPARE(std::pair(flood.connections(), drip.connections()), std::pair(2, 2));
}

void tst_MaintenanceViewModel::scanStoresSixMeasurementsInOrder()
{
    Machine machine;
    writeFile(machine.fake(QStringLiteral("cleanup-dry-run.txt")), cleanupDryRun);
    writeFile(machine.fake(QStringLiteral("autoremove-dry-run.txt")), autoremoveDryRun);
    const QString cellar = machine.harness.local.prefix() + QStringLiteral("/Cellar");
    // Of the two formulae in the dry run only this one has files, so it alone makes up the size of
    // the orphans.
    writeFile(cellar + QStringLiteral("/gpatch/2.7.6/bin/gpatch"), pages(2));
    writeFile(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("keka.dmg")), pages(3));
    // The link gives the download the name and version of its cask, as Homebrew does; the scan
    // then lists one installer.
    link(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("keka.dmg")),
         machine.folders.homebrewCache + QStringLiteral("/keka--1.4.dmg"));
    writeFile(machine.folders.iconCache + QStringLiteral("/keka.png"), pages(1));
    machine.harness.local.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.4"), {QStringLiteral("Keka.app")});
    machine.harness.local.installOnDisk(QStringLiteral("vlc"), QStringLiteral("3.0"), {QStringLiteral("VLC.app")});

    // All seven are expected to be under way together. If the scan did them one after another, the
    // gate would give up waiting, which is checked below.
    StartGate gate(7); // the cache, its installers, the icons, two applications, two dry runs
    // The real probe still does the measuring; the wrapper only holds the starts. It has to be in
    // place before start() hands the probe to the model.
    machine.probe = std::make_shared<GatedProbe>(machine.probe, gate);
    MaintenanceViewModel& model = machine.start();
    waitForTask(machine.harness.local->refresh());
    // Both casks have to be known before the scan, as the gate counts a measurement for each
    // application.
    QCOMPARE(machine.harness.local->installationSnapshot().installedCasks.size(), 2);

    QStringList stored;
    connect(&model, &MaintenanceViewModel::diskBytesChanged, this, [&] {
        // The category whose entry this change brought.
        for (DiskCategoryID category : allDiskCategoryIDs) {
            // A category is recorded when it first appears, so the list shows the order in which
            // results became visible and not how often the signal came.
            const QString name = rawValue(category);
            if (model.diskBytes().contains(category) && !stored.contains(name))
                stored.append(name);
        }
    });
    connect(&model, &MaintenanceViewModel::orphanFormulaeChanged, this,
            [&] { stored.append(QStringLiteral("formulae=") + model.orphanFormulae().join(u',')); });
    connect(&model, &MaintenanceViewModel::cachedInstallersChanged, this,
            [&] { stored.append(QStringLiteral("installers=%1").arg(model.cachedInstallers().size())); });
    QSignalSpy snapshot(&model, &MaintenanceViewModel::hasDiskSnapshotChanged);

    bool done = false;
    markingDone(model.scanDisk(), &done);
    // Set before the first wait, so the second call finds a scan running and returns without
    // starting one.
    QVERIFY(model.diskScanning());
    waitForTask(model.scanDisk()); // a second call returns at once
    QTRY_VERIFY(done);
    QVERIFY(!gate.gaveUp());

    // Measured together but stored in a fixed order, whichever ends first. The names of the
    // orphans are there before their size.
    QCOMPARE(stored, (QStringList{QStringLiteral("oldVersions"), QStringLiteral("formulae=gpatch,pkg-config"),
                                  QStringLiteral("orphans"), QStringLiteral("cache"), QStringLiteral("installers=1"),
                                  QStringLiteral("imageCache"), QStringLiteral("apps")}));
    // The 1.2 MB of the dry run, in units of 1,048,576 bytes and cut to whole bytes.
    QCOMPARE(model.diskBytes().value(DiskCategoryID::oldVersions), 1258291);
    QCOMPARE(model.diskBytes().value(DiskCategoryID::orphans),
             allocated(cellar + QStringLiteral("/gpatch/2.7.6/bin/gpatch")));
    QVERIFY(model.diskBytes().value(DiskCategoryID::apps) > 0);
    QVERIFY(model.hasDiskSnapshot() && !model.diskScanning());
    // Once for the whole scan, not once for each measurement.
    QCOMPARE(snapshot.count(), 1);
    // The two dry runs took turns, never overlapping.
    const QStringList log = machine.log();
    QCOMPARE(log.size(), 4);
    // The first two lines have to name the same command, which means that one dry run ended before
    // the other began. Which of the two goes first is left open, so the starts are compared as a
    // set.
    QCOMPARE(log.at(0).section(u' ', 0, 0), log.at(1).section(u' ', 0, 0));
    QCOMPARE(QSet<QString>({log.at(0), log.at(2)}),
             QSet<QString>({QStringLiteral("cleanup-dry-run start"), QStringLiteral("autoremove-dry-run start")}));

    // A later scan keeps the snapshot flag and reports no new one.
    waitForTask(model.scanDisk());
    QCOMPARE(snapshot.count(), 1);
}

// The log column holds what the clean-up itself runs: rows for the cache and the icons must not
// run brew at all.
void tst_MaintenanceViewModel::cleanCategory_data()
{
    QTest::addColumn<DiskCategoryID>("category");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<TaskState>("state");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<QStringList>("log");

    using enum DiskCategoryID;
    const QStringList none;
    QTest::newRow("cache emptied") << cache << "" << TaskState::done << false << false << none;
    // The failure leaves the row idle, so that it can be pressed again.
    QTest::newRow("cache that cannot be listed") << cache << "no cache" << TaskState::idle << true << false << none;
    QTest::newRow("brew cleanup") << oldVersions << "" << TaskState::done << false << false
                                  << QStringList{QStringLiteral("cleanup start"), QStringLiteral("cleanup end")};
    QTest::newRow("brew cleanup fails") << oldVersions << "exit 1" << TaskState::idle << true << false
                                        << QStringList{QStringLiteral("cleanup start"), QStringLiteral("cleanup end")};
    // No end is logged, because the script replaces itself with a long sleep right after its start
    // and is stopped there.
    QTest::newRow("brew cleanup stopped at its limit") << oldVersions << "hang" << TaskState::idle << true << true
                                                       << QStringList{QStringLiteral("cleanup start")};
    QTest::newRow("no brew") << oldVersions << "no brew" << TaskState::idle << true << false << none;
    QTest::newRow("brew autoremove") << orphans << "" << TaskState::done << false << false
                                     << QStringList{QStringLiteral("autoremove start"),
                                                    QStringLiteral("autoremove end")};
    QTest::newRow("icon cache") << imageCache << "" << TaskState::done << false << false << none;
    // Not a failure either: the request is ignored, and the row gets no state.
    QTest::newRow("applications are never cleaned") << apps << "" << TaskState::idle << false << false << none;
}

void tst_MaintenanceViewModel::cleanCategory()
{
    QFETCH(DiskCategoryID, category);
    QFETCH(QString, setup);
    QFETCH(TaskState, state);
    QFETCH(bool, failed);
    QFETCH(bool, timedOut);
    QFETCH(QStringList, log);

    // A second is enough to reach the limit in the row that hangs. The others keep the minute, so
    // a slow machine does not make them fail.
    Machine machine(Machine::quickLimits(setup == QLatin1String("hang") ? 1s : 1min));
    writeFile(machine.fake(QStringLiteral("cleanup-dry-run.txt")), cleanupDryRun);
    writeFile(machine.fake(QStringLiteral("autoremove-dry-run.txt")), autoremoveDryRun);
    // The clean-up's own command, without "-dry-run": the status and the hang below must not touch
    // the dry runs of the scan.
    const QString command = category == DiskCategoryID::orphans ? QStringLiteral("autoremove") : QStringLiteral("cleanup");
    if (setup == QLatin1String("exit 1"))
        writeFile(machine.fake(command + QStringLiteral(".status")), "1");
    if (setup == QLatin1String("hang"))
        writeFile(machine.fake(command + QStringLiteral(".hang")));
    if (setup == QLatin1String("no cache")) {
        // A file where the folder should be: it cannot be listed, let alone emptied.
        writeFile(machine.folders.homebrewCache, pages(1));
    } else {
        writeFile(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("keka.dmg")), pages(2));
        link(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("keka.dmg")),
             machine.folders.homebrewCache + QStringLiteral("/keka--1.4.dmg"));
    }
    writeFile(machine.folders.iconCache + QStringLiteral("/keka.png"), pages(1));
    MaintenanceViewModel& model = machine.start();
    // The scan comes first, so there are sizes to compare with and formulae and installers that a
    // clean-up can take away.
    waitForTask(model.scanDisk());
    const DiskBytes measured = model.diskBytes();
    QCOMPARE(model.orphanFormulae().size(), 2);
    // Taken away after the scan, so that the clean-up is the first to find brew missing.
    if (setup == QLatin1String("no brew"))
        machine.harness.local.brewPath.reset();
    // Drops what the scan's dry runs logged; the comparison below is with the clean-up's lines
    // alone.
    QFile::remove(machine.fake(QStringLiteral("log")));

    bool done = false;
    markingDone(model.cleanCategory(category), &done);
    // A clean-up may be over before its first wait, in which case there is no running state to
    // see.
    if (category != DiskCategoryID::apps && !done)
        QCOMPARE(model.rowState(category), TaskState::running);
    // Longer than the usual wait, as the row that hangs has to reach its limit and be stopped
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);

    QCOMPARE(model.rowState(category), state);
    // A failed row is put back to idle but keeps its entry, while the applications never get one.
    QCOMPARE(model.rowStates().contains(category), category != DiskCategoryID::apps);
    QCOMPARE(model.failedRows().contains(category), failed);
    QCOMPARE(model.timedOutRows().contains(category), timedOut);
    QCOMPARE(machine.log(), log);
    QCOMPARE(machine.imageCacheClears, category == DiskCategoryID::imageCache ? 1 : 0);
    if (state == TaskState::done) {
        DiskBytes cleaned = measured;
        // A clean-up does not measure again: its own category becomes 0 and the others stay as
        // scanned.
        cleaned.insert(category, 0);
        QCOMPARE(model.diskBytes(), cleaned);
        // Works in both directions: cleaning the cache must empty the list, and cleaning anything
        // else must leave it.
        QCOMPARE(model.cachedInstallers().isEmpty(), category == DiskCategoryID::cache);
        QCOMPARE(model.orphanFormulae().isEmpty(), category == DiskCategoryID::orphans);
    } else {
        QCOMPARE(model.diskBytes(), measured); // a failure keeps the measurement
    }
    if (category == DiskCategoryID::cache && state == TaskState::done)
        QCOMPARE(filesBelow(machine.folders.homebrewCache), QStringList());

    if (failed && !timedOut) {
        // The next attempt starts by taking the row out of the failed ones.
        QList<bool> stillFailed;
        connect(&model, &MaintenanceViewModel::failedRowsChanged, this,
                [&] { stillFailed.append(model.failedRows().contains(category)); });
        waitForTask(model.cleanCategory(category));
        // Two changes: taken out when the attempt starts, put back when it fails again.
        QCOMPARE(stillFailed, (QList<bool>{false, true}));
    }
}

// A cleaned row is final for this model, for scans as for further presses.
void tst_MaintenanceViewModel::cleanedRowsStayCleaned()
{
    Machine machine;
    writeFile(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("keka.dmg")), pages(2));
    link(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("keka.dmg")),
         machine.folders.homebrewCache + QStringLiteral("/keka--1.4.dmg"));
    MaintenanceViewModel& model = machine.start();
    waitForTask(model.scanDisk());
    waitForTask(model.cleanCategory(DiskCategoryID::cache));
    QCOMPARE(model.rowState(DiskCategoryID::cache), TaskState::done);

    // The download cache fills again; the row stays cleaned for the life of the model.
    writeFile(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("vlc.dmg")), pages(4));
    link(homebrewDownload(machine.folders.homebrewCache, QStringLiteral("vlc.dmg")),
         machine.folders.homebrewCache + QStringLiteral("/vlc--3.0.dmg"));
    // Four new pages lie in the cache by now, yet the scan must go on telling 0 and list no
    // installer.
    waitForTask(model.scanDisk());
    QCOMPARE(model.diskBytes().value(DiskCategoryID::cache), 0);
    QVERIFY(model.cachedInstallers().isEmpty());
    QSignalSpy states(&model, &MaintenanceViewModel::rowStatesChanged);
    waitForTask(model.cleanCategory(DiskCategoryID::cache));
    // A press on a cleaned row does not even pass through the running state.
    QCOMPARE(states.count(), 0);
}

void tst_MaintenanceViewModel::cleanUpRefusedOrWaitingBesideACaskOperation()
{
    Machine machine;
    writeFile(machine.fake(QStringLiteral("cleanup-dry-run.txt")), cleanupDryRun);
    FifoGate install(machine.fake(QStringLiteral("gate-install")));
    // The install has to be a real process, so that it holds the shared turn while it waits at its
    // pipe.
    MaintenanceViewModel& model = machine.start([](LocalHomebrewDependencies& d) { d.processRunner.reset(); });
    writeFile(machine.folders.iconCache + QStringLiteral("/keka.png"), pages(1));
    LocalHomebrewService& service = *machine.harness.local;

    bool installed = false;
    markingDone(service.installCask(QStringLiteral("keka")), &installed);
    QTRY_COMPARE(machine.log(), QStringList{QStringLiteral("install start")});
    // The store's state is what refuses the clean-ups below, before they could queue for the turn.
    QVERIFY(service.operationStore()->hasActiveOperations());

    // brew's clean-ups and the download cache are refused without a trace.
    QSignalSpy states(&model, &MaintenanceViewModel::rowStatesChanged);
    QSignalSpy failures(&model, &MaintenanceViewModel::failedRowsChanged);
    // Refusal is not failure: no row changes its state and none is marked as failed, so the card
    // looks as it did before the press.
    for (DiskCategoryID category : {DiskCategoryID::cache, DiskCategoryID::oldVersions, DiskCategoryID::orphans})
        waitForTask(model.cleanCategory(category));
    QCOMPARE(states.count(), 0);
    QCOMPARE(failures.count(), 0);
    // The icon cache is this program's own: it is cleaned at once.
    waitForTask(model.cleanCategory(DiskCategoryID::imageCache));
    QCOMPARE(model.rowState(DiskCategoryID::imageCache), TaskState::done);
    QCOMPARE(machine.imageCacheClears, 1);

    // A scan asks nothing of the store: its dry runs wait for the turn.
    bool scanned = false;
    markingDone(model.scanDisk(), &scanned);
    // The two dry runs wait behind the install. What the scan measures without brew does not need
    // the turn.
    QTRY_COMPARE(HomebrewGlobalTurn::shared().waiterCount(), 2);
    QVERIFY(!scanned && !model.diskBytes().contains(DiskCategoryID::oldVersions));
    install.release();
    QTRY_VERIFY(installed && scanned);
    // Turns follow the order in which they were asked for: the install held the first, then the
    // clean-up's dry run, then autoremove's.
    QCOMPARE(machine.log(), (QStringList{QStringLiteral("install start"), QStringLiteral("install end"),
                                         QStringLiteral("cleanup-dry-run start"), QStringLiteral("cleanup-dry-run end"),
                                         QStringLiteral("autoremove-dry-run start"),
                                         QStringLiteral("autoremove-dry-run end")}));
    QCOMPARE(model.diskBytes().value(DiskCategoryID::oldVersions), 1258291);
    QCOMPARE(model.diskBytes().value(DiskCategoryID::imageCache), 0); // cleaned before: it stays 0
}

void tst_MaintenanceViewModel::caskOperationWaitsForACleanUp()
{
    Machine machine;
    FifoGate cleanup(machine.fake(QStringLiteral("gate-cleanup")));
    // As before, the service needs to run the script itself, or the install would not take part in
    // the shared turn.
    MaintenanceViewModel& model = machine.start([](LocalHomebrewDependencies& d) { d.processRunner.reset(); });
    LocalHomebrewService& service = *machine.harness.local;

    bool cleaned = false;
    markingDone(model.cleanCategory(DiskCategoryID::oldVersions), &cleaned);
    QTRY_COMPARE(machine.log(), QStringList{QStringLiteral("cleanup start")});
    QCOMPARE(model.rowState(DiskCategoryID::oldVersions), TaskState::running);

    bool installed = false;
    markingDone(service.installCask(QStringLiteral("keka")), &installed);
    // The other way round from the test above: a cask operation is not refused beside a clean-up
    // but waits for it.
    QTRY_COMPARE(HomebrewGlobalTurn::shared().waiterCount(), 1);
    QVERIFY(!installed);
    // The Homebrew update is refused while the install waits in the store.
    waitForTask(model.updateHomebrew());
    // Idle again and not queued: the update looks at the store, where the install already counts
    // as active.
    QCOMPARE(model.homebrewState(), TaskState::idle);

    cleanup.release();
    QTRY_VERIFY(cleaned && installed);
    // Whole runs in the order of their requests, and no update among them.
    QCOMPARE(machine.log(), (QStringList{QStringLiteral("cleanup start"), QStringLiteral("cleanup end"),
                                         QStringLiteral("install start"), QStringLiteral("install end")}));
    QCOMPARE(model.rowState(DiskCategoryID::oldVersions), TaskState::done);
    QVERIFY(!HomebrewGlobalTurn::shared().isBusy());
}

void tst_MaintenanceViewModel::aQuitStartsNothingNew()
{
    Machine machine;
    writeFile(machine.fake(QStringLiteral("cleanup-dry-run.txt")), cleanupDryRun);
    // Holds the first brew run, so that everything after it has to queue.
    FifoGate dryRun(machine.fake(QStringLiteral("gate-cleanup-dry-run")));
    MaintenanceViewModel& model = machine.start();
    HomebrewGlobalTurn& turn = HomebrewGlobalTurn::shared();
    // The turn is shared by the whole process. Left refusing, it would turn away the brew runs of
    // the tests that follow, also when a check here fails early.
    const auto reopen = qScopeGuard([&turn] { turn.setRefusingNewWork(false); });

    // The scan's first dry run runs; its second, the checks and the update wait.
    bool scanned = false;
    bool checked = false;
    bool updated = false;
    markingDone(model.scanDisk(), &scanned);
    QTRY_COMPARE(machine.log(), QStringList{QStringLiteral("cleanup-dry-run start")});
    markingDone(model.runHealthChecks(), &checked);
    markingDone(model.updateHomebrew(), &updated);
    // The second dry run, the doctor and the update.
    QTRY_COMPARE(turn.waiterCount(), 3);

    // As a signal's quit has it: what waits is refused as its turn comes,
    // and the page starts nothing more.
    turn.setRefusingNewWork(true);
    model.setQuitting(true);
    QSignalSpy rows(&model, &MaintenanceViewModel::rowStatesChanged);
    // The icon cache needs no brew and is cleaned even beside a cask operation, so it shows that
    // the model itself refuses once it is quitting.
    waitForTask(model.cleanCategory(DiskCategoryID::imageCache));
    QCOMPARE(rows.count(), 0);
    QCOMPARE(machine.imageCacheClears, 0);
    dryRun.release();
    QTRY_VERIFY(scanned && checked && updated);
    // The run that was already going is allowed to end; none of the three that waited reached the
    // script.
    QCOMPARE(machine.log(), (QStringList{QStringLiteral("cleanup-dry-run start"), QStringLiteral("cleanup-dry-run end")}));
    QVERIFY(!turn.isBusy());
    // What ran is measured; what was refused is no finding.
    QCOMPARE(model.diskBytes().value(DiskCategoryID::oldVersions), 1258291);
    // Absent and not 0: a 0 would claim that there are no orphans, although nobody looked.
    QVERIFY(!model.diskBytes().contains(DiskCategoryID::orphans));
    QVERIFY(!model.doctorRunning());
    // Nothing may be stored either, or the next start would show a check that never happened.
    QCOMPARE(model.lastChecked(), OptionalDate());
    QVERIFY(model.checks().isEmpty());
    QCOMPARE(model.homebrewState(), TaskState::idle);
    // The update was refused, not tried, so the card has no failure to tell.
    QVERIFY(!model.homebrewFailed());
    // Nor does anything start anew.
    QSignalSpy doctor(&model, &MaintenanceViewModel::doctorRunningChanged);
    QSignalSpy scanning(&model, &MaintenanceViewModel::diskScanningChanged);
    QSignalSpy homebrew(&model, &MaintenanceViewModel::homebrewStateChanged);
    waitForTask(model.runHealthChecks());
    waitForTask(model.scanDisk());
    waitForTask(model.updateHomebrew());
    QCOMPARE(doctor.count(), 0);
    QCOMPARE(scanning.count(), 0);
    QCOMPARE(homebrew.count(), 0);
}

void tst_MaintenanceViewModel::cacheCleanUpLeavesTheHomeFolderAlone()
{
    // HOMEBREW_CACHE set to the home folder: brew itself has put its
    // downloads there, beside the user's own files.
    Machine machine;
    const QString home = machine.harness.local.home();
    // Built anew so that the probe knows this folder as the home folder. That the cache and the
    // home are the same is what the clean-up has to notice.
    machine.probe = std::make_shared<SystemMaintenanceProbe>(Machine::quickLimits(1min), HomebrewGlobalTurn::shared(),
                                                             nullptr, home);
    machine.folders.homebrewCache = home;
    writeFile(home + QStringLiteral("/Documents/letter.txt"), pages(1));
    writeFile(home + QStringLiteral("/.ssh/id_ed25519"), "secret");
    writeFile(homebrewDownload(home, QStringLiteral("keka.dmg")), pages(2));
    link(homebrewDownload(home, QStringLiteral("keka.dmg")), home + QStringLiteral("/keka--1.4.dmg"));
    // Taken before anything runs; each clean-up below has to leave exactly this list.
    const QStringList files = filesBelow(home);
    MaintenanceViewModel& model = machine.start();
    waitForTask(model.scanDisk());
    const DiskBytes measured = model.diskBytes();
    // Nothing there is the clean-up's to free, and the row can say so before it is pressed.
    QCOMPARE(measured.value(DiskCategoryID::cache), 0);
    // No items are counted beside it: the folder as a whole is kept, Homebrew's own download
    // included.
    QCOMPARE(model.cacheLeftovers(), (CacheLeftovers{.wholeFolder = true}));

    waitForTask(model.cleanCategory(DiskCategoryID::cache));
    QCOMPARE(filesBelow(home), files);
    QCOMPARE(model.rowState(DiskCategoryID::cache), TaskState::idle);
    QVERIFY(model.failedRows().contains(DiskCategoryID::cache));
    // Refused comes in addition to failed, so the card can tell a folder it will not touch from a
    // clean-up that went wrong.
    QVERIFY(model.refusedRows().contains(DiskCategoryID::cache));
    QVERIFY(!model.timedOutRows().contains(DiskCategoryID::cache));
    QCOMPARE(model.diskBytes(), measured);
    // The scan still lists the download, though its bytes are not offered, and a refusal does not
    // empty the list.
    QCOMPARE(model.cachedInstallers().size(), 1);

    // Pressed again, it is refused again; a failure of another kind is no refusal.
    waitForTask(model.cleanCategory(DiskCategoryID::cache));
    QCOMPARE(filesBelow(home), files);
    QVERIFY(model.refusedRows().contains(DiskCategoryID::cache));
    // Makes brew's own clean-up fail with an exit code, which is a failure without a refusal.
    writeFile(machine.fake(QStringLiteral("cleanup.status")), "1");
    waitForTask(model.cleanCategory(DiskCategoryID::oldVersions));
    QVERIFY(model.failedRows().contains(DiskCategoryID::oldVersions));
    QVERIFY(!model.refusedRows().contains(DiskCategoryID::oldVersions));
}

void tst_MaintenanceViewModel::cacheCleanUpLeavesTheUsersFiles()
{
    // HOMEBREW_CACHE set on purpose to the user's downloads folder.
    Machine machine;
    const QString cache = machine.folders.homebrewCache;
    const QString download = homebrewDownload(cache, QStringLiteral("keka.dmg"));
    writeFile(download, pages(3));
    link(download, cache + QStringLiteral("/keka--1.4.dmg"));
    writeFile(cache + QStringLiteral("/holiday.jpg"), pages(2));
    writeFile(cache + QStringLiteral("/thesis/draft.odt"), pages(1));
    link(cache + QStringLiteral("/holiday.jpg"), cache + QStringLiteral("/best--photo.jpg"));
    // Three items but two sizes: "holiday.jpg", the folder "thesis" as one, and the link, which
    // adds no bytes.
    const CacheLeftover users{3, allocated(cache + QStringLiteral("/holiday.jpg"))
                                     + allocated(cache + QStringLiteral("/thesis/draft.odt"))};
    MaintenanceViewModel& model = machine.start();

    QSignalSpy told(&model, &MaintenanceViewModel::cacheLeftoversChanged);
    waitForTask(model.scanDisk());
    // Three pages' worth for the download alone; the user's files are not part of what the row
    // offers.
    QCOMPARE(model.diskBytes().value(DiskCategoryID::cache), allocated(download));
    QCOMPARE(model.cacheLeftovers(), (CacheLeftovers{false, users, {}, {}, {}}));
    // The scan tells what stays in one change, not step by step.
    QCOMPARE(told.count(), 1);

    waitForTask(model.cleanCategory(DiskCategoryID::cache));
    QCOMPARE(model.rowState(DiskCategoryID::cache), TaskState::done);
    QCOMPARE(model.diskBytes().value(DiskCategoryID::cache), 0);
    // "best--photo.jpg" is named like one of Homebrew's links but points at the user's picture, so
    // it stays.
    QCOMPARE(filesBelow(cache), (QStringList{QStringLiteral("best--photo.jpg"), QStringLiteral("holiday.jpg"),
                                             QStringLiteral("thesis/draft.odt")}));
    QCOMPARE(readFile(cache + QStringLiteral("/holiday.jpg")), pages(2));
    // What stayed is still told after the clean-up, and a later scan keeps it.
    QCOMPARE(model.cacheLeftovers(), (CacheLeftovers{false, users, {}, {}, {}}));
    writeFile(cache + QStringLiteral("/more.txt"), pages(1));
    waitForTask(model.scanDisk());
    // The new file is not counted. The row is already cleaned, so a later scan changes its
    // leftovers as little as its size.
    QCOMPARE(model.cacheLeftovers().notHomebrews, users);
}

void tst_MaintenanceViewModel::cacheRefusedSinceItsScanOffersNothing()
{
    // The scan found Homebrew's download; by the time Clean Up is pressed
    // only the user's own file is left there.
    Machine machine;
    const QString cache = machine.folders.homebrewCache;
    const QString download = homebrewDownload(cache, QStringLiteral("keka.dmg"));
    writeFile(download, pages(3));
    writeFile(cache + QStringLiteral("/holiday.jpg"), pages(2));
    const qint64 downloadBytes = allocated(download);
    MaintenanceViewModel& model = machine.start();
    waitForTask(model.scanDisk());
    QCOMPARE(model.diskBytes().value(DiskCategoryID::cache), downloadBytes);
    // The sum of everything on offer, not just the cache, which is why it is compared as at least
    // the download.
    const qint64 offered = model.reclaimableBytes().value_or(0);
    QVERIFY(offered >= downloadBytes);

    // With the download gone, nothing is left that marks the folder as Homebrew's, so the clean-up
    // judges it anew and refuses.
    QVERIFY(QDir(cache + QStringLiteral("/downloads")).removeRecursively());
    waitForTask(model.cleanCategory(DiskCategoryID::cache));
    QVERIFY(model.refusedRows().contains(DiskCategoryID::cache));
    QCOMPARE(filesBelow(cache), QStringList{QStringLiteral("holiday.jpg")});
    // Neither the row nor the headline goes on offering the download.
    QCOMPARE(model.diskBytes().value(DiskCategoryID::cache), 0);
    // The headline falls by just the size of the download; what other rows offer is untouched.
    QCOMPARE(model.reclaimableBytes().value_or(0), offered - downloadBytes);
    const CacheLeftover users{1, allocated(cache + QStringLiteral("/holiday.jpg"))};
    // The refusal brings fresh leftovers with it. They name the one file and not the whole folder,
    // as this is not the home folder.
    QCOMPARE(model.cacheLeftovers(), (CacheLeftovers{false, users, {}, {}, {}}));
}

void tst_MaintenanceViewModel::homebrewCardWhileBrewIsRead_data()
{
    // `known` is the version read before the test's step and `found` is what the held read
    // returns. The last two columns are what the card shows in between.
    QTest::addColumn<OptionalText>("known");
    QTest::addColumn<OptionalText>("found");
    QTest::addColumn<OptionalText>("shownWhileHeld");
    QTest::addColumn<bool>("checkingWhileHeld");

    const OptionalText none;
    const OptionalText old(QStringLiteral("4.5.0"));
    const OptionalText updated(QStringLiteral("4.6.0"));
    // Read again after a Homebrew update: the card keeps what it knew.
    QTest::newRow("update, then a newer brew") << old << updated << old << false;
    QTest::newRow("update, then no brew: missing only then") << old << none << old << false;
    // Nothing known yet: looking for it, not missing.
    QTest::newRow("first read finds brew") << none << old << none << true;
    QTest::newRow("first read finds none") << none << none << none << true;
}

void tst_MaintenanceViewModel::homebrewCardWhileBrewIsRead()
{
    QFETCH(OptionalText, known);
    QFETCH(OptionalText, found);
    QFETCH(OptionalText, shownWhileHeld);
    QFETCH(bool, checkingWhileHeld);

    Machine machine;
    HeldVersionReads reads;
    // Lets `brew update` succeed without a process, so the held read of the version is the one
    // thing the update waits for.
    machine.harness.local.runner->answer = [](const QStringList&) { return BrewProcessResult{0, {}, false}; };
    machine.latestReleaseTag = [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    MaintenanceViewModel& model
        = machine.start([&reads](LocalHomebrewDependencies& d) { d.brewVersionProvider = reads.provider(); });
    LocalHomebrewService& service = *machine.harness.local;
    // Nothing has been read yet, which has to show as looking for brew and not as brew missing.
    QVERIFY(model.checkingBrew());
    QCOMPARE(model.shownBrewVersion(), OptionalText());

    if (known) {
        reads.answer(known);
        waitForTask(service.refresh());
        QCOMPARE(model.shownBrewVersion(), known);
        QVERIFY(!model.checkingBrew());
        // From here the next read waits, so the moment between asking and knowing can be looked
        // at.
        reads.hold();
    }
    // Every state the card is told of, from here on.
    QList<std::pair<OptionalText, bool>> told;
    // Keeps both values at each signal, since a card that briefly showed no version would
    // otherwise go unnoticed.
    connect(&model, &MaintenanceViewModel::shownBrewVersionChanged, this,
            [&] { told.append({model.shownBrewVersion(), model.checkingBrew()}); });
    bool done = false;
    // With a known version the update causes the second read; without one a plain refresh makes
    // the first.
    markingDone(known ? model.updateHomebrew() : service.refresh(), &done);

    // The read has begun and hangs, so the checks that follow see the card in the middle of it.
    QTRY_COMPARE(reads.waiting(), 1);
    QVERIFY(!done);
    QCOMPARE(service.brewVersion(), OptionalText()); // the service itself has cleared it
    if (known)
        QCOMPARE(model.homebrewState(), TaskState::running);
    QCOMPARE(model.shownBrewVersion(), shownWhileHeld);
    QCOMPARE(model.checkingBrew(), checkingWhileHeld);
    // Clearing the version in the service must not reach the card as a change.
    QVERIFY(told.isEmpty());

    reads.answer(found);
    QTRY_VERIFY(done);
    QCOMPARE(model.shownBrewVersion(), found);
    QVERIFY(!model.checkingBrew());
    // Straight from what it knew to what the read found, with no moment of "missing" between.
    QCOMPARE(told, (QList<std::pair<OptionalText, bool>>{{found, false}}));
    // The update counts as done even in the row where no brew is found afterwards.
    if (known)
        QCOMPARE(model.homebrewState(), TaskState::done);
}

void tst_MaintenanceViewModel::foldersAndPrefix()
{
    Machine machine;
    MaintenanceViewModel& model = machine.start();
    const QString prefix = machine.harness.local.prefix();
    QCOMPARE(model.homebrewPrefixPath(), OptionalText(prefix));
    // The folders of a row are those its size comes from: for the applications these are where
    // they are installed and the Caskroom.
    QCOMPARE(model.folderURLs(DiskCategoryID::apps),
             (QStringList{machine.harness.local.applications(), machine.harness.local.caskroom()}));
    QCOMPARE(model.folderURLs(DiskCategoryID::oldVersions),
             (QStringList{machine.harness.local.caskroom(), prefix + QStringLiteral("/Cellar")}));
    QCOMPARE(model.folderURLs(DiskCategoryID::cache), QStringList{machine.folders.homebrewCache});
    QCOMPARE(model.folderURLs(DiskCategoryID::imageCache), QStringList{machine.folders.iconCache});

    // Taken away while the model lives: the prefix is worked out at each call, so the path and the
    // folders that depend on it go at once.
    machine.harness.local.brewPath.reset();
    QCOMPARE(model.homebrewPrefixPath(), OptionalText());
    QCOMPARE(model.folderURLs(DiskCategoryID::orphans), QStringList());
}

void tst_MaintenanceViewModel::countsTheCasksHomebrewManages_data()
{
    // Tokens in the Caskroom with their applications, in it without them
    // (left-overs), and those whose applications were placed by hand.
    QTest::addColumn<QStringList>("caskroom");
    // Each column asks for a different trace on the disk, and the expected number is the first two
    // together.
    QTest::addColumn<QStringList>("leftOvers");
    QTest::addColumn<QStringList>("placedByHand");
    QTest::addColumn<qint64>("count");

    const QStringList none;
    const QStringList both{QStringLiteral("keka"), QStringLiteral("vlc")};
    QTest::newRow("nothing installed") << none << none << none << qint64(0);
    QTest::newRow("the Caskroom's casks") << both << none << none << qint64(2);
    QTest::newRow("a left-over is still Homebrew's") << QStringList{QStringLiteral("keka")}
                                                     << QStringList{QStringLiteral("vlc")} << none << qint64(2);
    // Two and not three: the third application exists but has no entry in the Caskroom.
    QTest::newRow("an application placed by hand is not") << both << none << QStringList{QStringLiteral("slack")}
                                                           << qint64(2);
    QTest::newRow("only applications placed by hand")
        << none << none << QStringList{QStringLiteral("slack"), QStringLiteral("zoom")} << qint64(0);
}

void tst_MaintenanceViewModel::countsTheCasksHomebrewManages()
{
    QFETCH(QStringList, caskroom);
    QFETCH(QStringList, leftOvers);
    QFETCH(QStringList, placedByHand);
    QFETCH(qint64, count);

    const QHash<QString, QString> bundles{{QStringLiteral("keka"), QStringLiteral("Keka.app")},
                                          {QStringLiteral("vlc"), QStringLiteral("VLC.app")},
                                          {QStringLiteral("slack"), QStringLiteral("Slack.app")},
                                          {QStringLiteral("zoom"), QStringLiteral("zoom.us.app")}};
    QList<Cask> catalogue;
    // The catalogue knows all four casks in each row, so the count cannot come from which casks
    // are known.
    for (auto it = bundles.cbegin(); it != bundles.cend(); ++it)
        catalogue.append(applicationCask(it.key(), it.value(), QStringLiteral("1.0")));
    Machine machine;
    for (const QString& token : caskroom)
        machine.harness.local.installOnDisk(token, QStringLiteral("1.0"), {bundles.value(token)});
    // The last argument leaves the application out, so just the Caskroom's entry is written.
    for (const QString& token : leftOvers)
        machine.harness.local.installOnDisk(token, QStringLiteral("1.0"), {bundles.value(token)}, false);
    // The application without an entry in the Caskroom, the reverse of a left-over.
    for (const QString& token : placedByHand)
        machine.harness.local.placeApplication(bundles.value(token), QStringLiteral("1.0"));
    MaintenanceViewModel& model = machine.start();
    LocalHomebrewService& local = *machine.harness.local;
    // The catalogue has to be there before the refresh, because it ties an application's name to a
    // cask; without it the ones placed by hand could not be claimed below.
    waitForTask(local.registerCatalog(catalogue));
    waitForTask(local.refresh());

    QCOMPARE(model.managedCaskCount(), count);
    // The casks whose applications were placed by hand are installed, by other means.
    for (const QString& token : placedByHand) {
        // Without this check a count of 0 could also mean that the applications were never
        // noticed.
        const Cask claimed = applicationCask(token, bundles.value(token), QStringLiteral("1.0"));
        QCOMPARE(local.localStateResolver().resolve(claimed).installationSource,
                 CaskInstallationSource::externalApplication);
    }

    // A later scan that finds one more in the Caskroom says so.
    QSignalSpy changes(&model, &MaintenanceViewModel::managedCaskCountChanged);
    // This token is not in the catalogue and has no application, yet its entry in the Caskroom is
    // enough to raise the count.
    machine.harness.local.installOnDisk(QStringLiteral("firefox"), QStringLiteral("1.0"));
    waitForTask(local.refresh());
    QCOMPARE(model.managedCaskCount(), count + 1);
    QCOMPARE(changes.size(), 1);
}

QTEST_GUILESS_MAIN(tst_MaintenanceViewModel)
#include "tst_MaintenanceViewModel.moc"
