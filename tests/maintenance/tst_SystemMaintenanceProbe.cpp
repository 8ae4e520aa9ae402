/*
 * Exercises the maintenance probe against real child processes and real temporary folders: fake
 * brew scripts stand in for the tool, and small trees of files and links stand in for its cache.
 * The command tests start runs through one coroutine helper, which notes the outcome in a record
 * that the test polls while the event loop turns; a shared turn object lets one run at a time go
 * ahead and must be free again afterwards. The folder tests build a tree, note what should be
 * measured or survive, call the probe and compare. The binary has a second role: started again by
 * one of its own tests with a special first argument, it becomes a program that quits while its
 * command still runs.
 */
#include "installed/ToolRunner.h"
#include "maintenance/MaintenanceFileOperations.h"
#include "maintenance/SystemMaintenanceProbe.h"

#include "ChildProcesses.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "FileTree.h"
#include "MaintenanceTrees.h"
#include "TaskWaiting.h"

#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

using OptionalString = std::optional<QString>;
using Installers = QList<CachedInstaller>;
// Qt Test accepts only declared metatypes as data columns, so addColumn and QFETCH need this for
// the optional string and for the removal outcome.
Q_DECLARE_METATYPE(OptionalString)
Q_DECLARE_METATYPE(FolderRemoval)

namespace {

// Where a run leaves its outcome. A missing result has two meanings, told apart by `done`: still
// running while it is false, and finished without a result once it is true.
struct RunRecord {
    bool done = false;
    std::optional<BrewProbeResult> result;
};

// Starts a run without waiting for it. The coroutine runs on at once until its first real wait, so
// two calls in a row queue for the turn in that order. Executable and arguments are taken by value
// because the frame outlives the call; the probe is used only before the wait, but the record must
// live until the run ends.
QCoro::Task<> record(MaintenanceProbing& probe, QString executable, QStringList arguments,
                     std::optional<ProbeEnvironment> overrides, RunRecord& run)
{
    auto running = probe.run(executable, arguments, overrides);
    run.result = co_await running;
    // Set last, so that a test which has seen `done` can read the result.
    run.done = true;
}

// Lowers the process's open-file limit for one test, and restores it however the test ends.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        // Only the soft limit changes, and it may not exceed the hard one. Leaving the hard limit
        // alone is what lets an unprivileged process raise the soft limit back in the destructor.
        lowered.rlim_cur = std::min(soft, saved_.rlim_max);
        lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // False when the system refused the change; a test must check it, or it would pass without
    // having tested the low limit.
    bool lowered() const { return lowered_; }

private:
    rlimit saved_{};
    bool lowered_ = false;
};

// First argument that turns this test binary into the quitting program; commandOutlivesTheProgram
// passes it and main looks for it.
const char* const quitMode = "--run-and-quit";

// The program that starts a maintenance command and quits while it runs:
// the `brew`, the named pipe it writes its process number into once it
// runs, and the probe's time limit in milliseconds.
int runAndQuit(int argc, char** argv)
{
    {
        QCoreApplication application(argc, argv);
        const QStringList arguments = application.arguments();
        // Argument 4 is the run's time limit. The other times are long, so that in this program
        // only that limit can matter.
        SystemMaintenanceProbe probe({std::chrono::milliseconds(arguments.at(4).toLongLong()),
                                      {QStringLiteral("/usr/bin/pgrep"), 20s, 20s}, 20s});
        RunRecord run;
        // No event loop is run in this function, so the coroutine cannot get past its wait: the
        // command is left running when the block ends.
        record(probe, arguments.at(2), {QStringLiteral("cleanup")}, std::nullopt, run);
        // Opening the pipe waits until the command opens it to write.
        std::FILE* started = std::fopen(argv[3], "r");
        // The exit codes 3 and 4 tell a pipe that could not be opened from a command that gave no
        // process number or had already ended. The parent test expects 0.
        if (!started)
            return 3;
        char pid[32] = {};
        const bool read = std::fgets(pid, sizeof pid, started) != nullptr;
        std::fclose(started);
        if (!read || run.done)
            return 4;
        std::fputs(pid, stdout);
        // _exit below does not flush stdio, so without this the parent would read no process
        // number.
        std::fflush(stdout);
        // The application object goes here, as it does when the user quits.
    }
    // Nothing else runs here: the run's frame, never resumed, is not
    // reported as a leak.
    ::_exit(0);
}

} // namespace

// Qt Test calls initTestCase first and then the slots in the order declared here; a slot ending in
// _data supplies the rows for the slot of the same name. Each test builds its own temporary
// folder, so none relies on what another left behind.
class tst_SystemMaintenanceProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void runReportsWhatTheToolDid();
    void missingToolGivesNothingAndFreesTheTurn();
    void timeLimitStopsTheTree_data();
    void timeLimitStopsTheTree();
    void runTheProbeCannotStopEndsAtTheToolLimit();
    void limitCountsFromTheStart();
    void commandOutlivesTheProgram_data();
    void commandOutlivesTheProgram();
    void probeEnvironment_data();
    void probeEnvironment();
    void cacheFolder_data();
    void cacheFolder();
    void cachedInstallers();
    void directorySizeCountsFilesNotLinks();
    void removeContentsLeavesLinkedFoldersAlone();
    void removeContentsRefuses_data();
    void removeContentsRefuses();
    void cacheCleanUpRefusesWhatIsNoCache_data();
    void cacheCleanUpRefusesWhatIsNoCache();
    void treesDeeperThanTheDescriptorLimit();
};

void tst_SystemMaintenanceProbe::initTestCase()
{
    // Has to come before the first test: tools whose parent shell dies are then handed to this
    // process, which can reap them, and a dead child does not linger as a process that seems to
    // exist.
    adoptOrphanedDescendants();
}

void tst_SystemMaintenanceProbe::runReportsWhatTheToolDid()
{
    FakeBrewBuilder fake;
    // The script shows three things at once: `$1` proves the argument arrived, `$EXTRA` the
    // override, and the exit status of 3 that a failing tool still yields a result.
    const QString brew = fake.writeBrew("echo \"out $1 $EXTRA\"\necho err >&2\nexit 3\n");
    HomebrewGlobalTurn turn;
    SystemMaintenanceProbe probe({}, turn);

    const std::optional<BrewProbeResult> result
        = waitForTask(probe.run(brew, {QStringLiteral("doctor")}, ProbeEnvironment{{"EXTRA", "given"}}));
    QVERIFY(result);
    // The status is reported, not judged; standard error is part of the text.
    QCOMPARE(*result, (BrewProbeResult{3, QStringLiteral("out doctor given\nerr\n"), false}));
    QVERIFY(!turn.isBusy());
}

void tst_SystemMaintenanceProbe::missingToolGivesNothingAndFreesTheTurn()
{
    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew("echo ran\n");
    HomebrewGlobalTurn turn;
    SystemMaintenanceProbe probe({}, turn);

    RunRecord missing, next;
    // No file of this name was written to the fake folder, so the tool cannot start. That ends as
    // a finished run with no result, unlike a tool that ran and failed.
    record(probe, fake.filePath(QStringLiteral("xcode-select")), {QStringLiteral("-p")}, std::nullopt, missing);
    record(probe, brew, {}, std::nullopt, next);
    // The first run still holds the turn although its tool does not exist, because the failure is
    // handled only once the event loop runs; the second is therefore the one waiter.
    QCOMPARE(turn.waiterCount(), 1);
    QTRY_VERIFY(next.done);
    QVERIFY(missing.done && !missing.result);
    QCOMPARE(next.result->output, QStringLiteral("ran\n"));
    QVERIFY(!turn.isBusy());
}

void tst_SystemMaintenanceProbe::timeLimitStopsTheTree_data()
{
    QTest::addColumn<QByteArray>("prologue");
    QTest::addColumn<int>("status");

    // `status` is the signal expected to end the script: 2 is SIGINT, 15 SIGTERM. Each later row
    // ignores one signal more, which forces the stop to go one step further.
    QTest::newRow("the interrupt ends it") << QByteArray() << 2;
    QTest::newRow("the interrupt is ignored, termination follows") << QByteArray("trap '' INT\n") << 15;
    // Ignored signals stay ignored in the children, across exec too.
    QTest::newRow("both are ignored, the kill follows") << QByteArray("trap '' INT TERM\n") << SIGKILL;
}

// Lets a run exceed its limit and checks that the script and its child both die, that the text
// printed so far is kept, and that the next run gets its turn.
void tst_SystemMaintenanceProbe::timeLimitStopsTheTree()
{
    QFETCH(QByteArray, prologue);
    QFETCH(int, status);

    FakeBrewBuilder fake;
    ProcessSweeper sweeper;
    const QString brewPid = fake.filePath(QStringLiteral("brew.pid"));
    const QString toolPid = fake.filePath(QStringLiteral("tool.pid"));
    // Registered before the files exist, so that the processes are swept up even if a check fails
    // and leaves the test early.
    sweeper.addFromFile(brewPid);
    sweeper.addFromFile(toolPid);
    // The child writes its own process number first and signals this pipe second, so once the wait
    // returns both process files are complete.
    FifoSignal treeStands(fake.filePath(QStringLiteral("tree-stands")));
    // The child may be stopped before the script, which would then report
    // its end ("Terminated") on its own error stream: that report goes nowhere.
    const QString brew = fake.writeBrew(prologue
                                        + "echo $$ > \"$FAKE_BREW_DIR/brew.pid\"\necho cleaning\n"
                                          "{ /bin/sh -c 'echo $$ > \"$FAKE_BREW_DIR/tool.pid\"; "
                                          "echo > \"$FAKE_BREW_DIR/tree-stands\"; exec sleep 1000'; } 2>/dev/null\n");
    const QString next = fake.writeScript(QStringLiteral("next"), "echo next\n");
    HomebrewGlobalTurn turn;
    // The limit of 300 ms and the waits of 100 ms keep even the row that needs the kill short. The
    // last value, 20 s, keeps the tool runner's own limit far away, so it is the probe's stop that
    // is tested.
    SystemMaintenanceProbe probe({300ms, {QStringLiteral("/usr/bin/pgrep"), 100ms, 100ms}, 20s}, turn);

    RunRecord hanging, waiting;
    record(probe, brew, {QStringLiteral("cleanup")}, std::nullopt, hanging);
    // Shares the turn with the hanging run, so it cannot start until that one has been stopped.
    record(probe, next, {}, std::nullopt, waiting);
    // The limit runs out on this thread's event loop, held here until the
    // script's tree stands whole, however slowly the machine starts it.
    QVERIFY(treeStands.wait());
    // The event loop runs from here on, and with it the expired limit and the steps of the stop.
    QTRY_VERIFY(hanging.done);
    QVERIFY(hanging.result);
    QVERIFY(hanging.result->timedOut);
    // Children are signalled before their parents, so the script may see its
    // child die and exit with the shell's 128 + N before its own signal lands.
    QVERIFY2(hanging.result->exitCode == status || hanging.result->exitCode == 128 + status,
             qPrintable(QString::number(hanging.result->exitCode)));
    // That shell may also report its child's death ("Killed", "Terminated")
    // on standard error, which is part of the text.
    const QString output = hanging.result->output;
    // Either exactly the script's own line, or that line plus one report from the shell. The extra
    // line is accepted for statuses 15 and 9 but not for the interrupt.
    QVERIFY2(output == QStringLiteral("cleaning\n")
                 || (output.startsWith(QStringLiteral("cleaning\n")) && output.count(u'\n') == 2 && status != SIGINT),
             qPrintable(output));
    QVERIFY(processIsGone(readProcessIdentifier(brewPid)));
    QVERIFY(processIsGone(readProcessIdentifier(toolPid)));

    // The turn went on to the run that waited behind it.
    QTRY_VERIFY(waiting.done);
    QCOMPARE(waiting.result, (BrewProbeResult{0, QStringLiteral("next\n"), false}));
    QVERIFY(!turn.isBusy());
}

void tst_SystemMaintenanceProbe::runTheProbeCannotStopEndsAtTheToolLimit()
{
    FakeBrewBuilder fake;
    ProcessSweeper sweeper;
    const QString brewPid = fake.filePath(QStringLiteral("brew.pid"));
    sweeper.addFromFile(brewPid);
    // `exec` keeps the process number, so the number in the file is that of the sleep itself and
    // one process is all there is to end.
    const QString brew = fake.writeBrew("echo $$ > \"$FAKE_BREW_DIR/brew.pid\"\nexec sleep 1000\n");
    HomebrewGlobalTurn turn;
    // The probe is on the heap so that it can be destroyed in mid-run. The turn is declared before
    // it and outlives it, since the run must still give the turn back. The tool runner's limit
    // comes to 200 + 300 = 500 ms.
    auto probe = std::make_unique<SystemMaintenanceProbe>(MaintenanceRunLimits{200ms, {}, 300ms}, turn);

    // Once the probe has gone, no stop reaches the tool; the tool runner's
    // limit, the probe's own and its grace, still ends it and frees the turn.
    RunRecord orphaned;
    record(*probe, brew, {QStringLiteral("update")}, std::nullopt, orphaned);
    // The probe may go only after the script has written its number; before that there would be no
    // running tool to orphan.
    QTRY_VERIFY(readProcessIdentifier(brewPid) > 0);
    probe.reset();
    QTRY_VERIFY(orphaned.done);
    // A run ended this way has no exit status of its own, so it reports -1, no text and the
    // timed-out flag.
    QCOMPARE(orphaned.result, (BrewProbeResult{-1, QString(), true}));
    QVERIFY(processIsGone(readProcessIdentifier(brewPid)));
    QVERIFY(!turn.isBusy());
}

void tst_SystemMaintenanceProbe::limitCountsFromTheStart()
{
    // Every tool-run thread busy with a tool that outlasts the probe's limit:
    // the maintenance tool waits for a thread without using its time.
    FakeBrewBuilder fake;
    FifoGate gate(fake.filePath(QStringLiteral("gate")));
    const QString slow = fake.writeScript(QStringLiteral("slow"), "read go < \"$FAKE_BREW_DIR/gate\"\n");
    const QString brew = fake.writeBrew("echo updated\n");
    QThreadPool* const pool = toolRunPool();
    // The pool is shared by the whole process. The guard stores the old thread count when it is
    // created, before the next line changes it, and puts it back even when a check fails.
    const auto restore = qScopeGuard([pool, threads = pool->maxThreadCount()] { pool->setMaxThreadCount(threads); });
    pool->setMaxThreadCount(1);
    // Takes the only thread: the script blocks reading the gate until the test releases it.
    QFuture<std::optional<ToolRunResult>> blocking
        = QtConcurrent::run(pool, [slow] { return runToolSynchronously(slow, {}); });
    HomebrewGlobalTurn turn;
    constexpr std::chrono::milliseconds limit = 100ms;
    SystemMaintenanceProbe probe({limit, {}, 20s}, turn);

    RunRecord queued;
    record(probe, brew, {QStringLiteral("update")}, std::nullopt, queued);
    // Queued for longer than its whole limit, with the event loop running:
    // a limit counted from the request would run out here.
    QTest::qWait(int(3 * limit.count()));
    QVERIFY(!queued.done);
    gate.release();
    // Both tools end before the event loop goes on, so the queued run is in
    // time however slowly the machine runs it.
    QVERIFY(pool->waitForDone(20000));
    QTRY_VERIFY(queued.done);
    QVERIFY(blocking.isFinished());
    QCOMPARE(queued.result, (BrewProbeResult{0, QStringLiteral("updated\n"), false}));
}

void tst_SystemMaintenanceProbe::commandOutlivesTheProgram_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("finishes");

    // 600000 ms is ten minutes, which the test never reaches; a limit of 0 has already expired
    // when the program quits.
    QTest::newRow("within its limit, it finishes") << 600000 << true;
    // Past the limit its stop was under way; the program does not leave it
    // running for good.
    QTest::newRow("past its limit, it is stopped") << 0 << false;
}

// Runs this binary as the quitting program and then watches the command it left behind: within its
// limit the command must finish undisturbed, past the limit it must be dead.
void tst_SystemMaintenanceProbe::commandOutlivesTheProgram()
{
    QFETCH(int, limit);
    QFETCH(bool, finishes);

    // Once let go, the command writes more than a pipe holds: it finishes
    // only while somebody reads.
    FakeBrewBuilder fake;
    // Each line has 64 to 67 bytes, so the 2000 lines come to about 130 KB, twice the 64 KB a
    // Linux pipe holds by default. The trap leaves `ended-early` behind if a signal arrives; PIPE
    // is among them because writing with no reader left raises it.
    const QString brew = fake.writeBrew(R"sh(trap 'echo signal > "$FAKE_BREW_DIR/ended-early"; exit 1' HUP INT TERM PIPE
echo $$ > "$FAKE_BREW_DIR/started"
read go < "$FAKE_BREW_DIR/gate"
i=0
while [ $i -lt 2000 ]; do echo "Removing: /home/linuxbrew/.linuxbrew/Cellar/wget/1.$i... (1.2MB)"; i=$((i+1)); done
echo done > "$FAKE_BREW_DIR/finished"
)sh");
    const QString started = fake.filePath(QStringLiteral("started"));
    // Must exist before the program starts: otherwise the script's redirection could create an
    // ordinary file here, and opening it would no longer wait for the command.
    QCOMPARE(::mkfifo(QFile::encodeName(started).constData(), 0600), 0);
    FifoGate gate(fake.filePath(QStringLiteral("gate")));

    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(quitMode), brew, started, QString::number(limit)});
    // Kept in a variable and checked only after the sweeper knows the process number, because a
    // failed check returns at once and would leave the command running.
    const bool ended = program.waitForFinished(30000);
    ProcessSweeper sweeper;
    const qint64 pid = program.readAllStandardOutput().trimmed().toLongLong();
    sweeper.add(pid);
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(pid > 0);

    if (!finishes) {
        // The gate is still closed in this row, so the command cannot have ended by itself: it
        // must have been stopped.
        QVERIFY(processIsGone(pid));
        return;
    }
    QVERIFY(!processIsGone(pid));
    // Until now the command was blocked on the gate, which proves that it survived the program's
    // end before it writes its large output.
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fake.filePath(QStringLiteral("finished"))), 20000);
    QVERIFY(!QFileInfo::exists(fake.filePath(QStringLiteral("ended-early"))));
    QTRY_VERIFY(processIsGone(pid));
}

// The expected path starts with brew's own folder and the `sbin` beside it. What follows is the
// inherited path, or the four system folders when there is none.
void tst_SystemMaintenanceProbe::probeEnvironment_data()
{
    QTest::addColumn<QString>("brew");
    QTest::addColumn<OptionalString>("inherited");
    QTest::addColumn<QString>("path");

    QTest::newRow("no search path") << "/usr/local/bin/brew" << OptionalString()
                                    << "/usr/local/bin:/usr/local/sbin:/usr/bin:/bin:/usr/sbin:/sbin";
    // Here the optional is set and holds an empty string, unlike the row above; both must lead to
    // the same fallback, as an empty PATH entry would mean the current folder.
    QTest::newRow("an empty search path") << "/opt/homebrew/bin/brew" << OptionalString(QString())
                                          << "/opt/homebrew/bin:/opt/homebrew/sbin:/usr/bin:/bin:/usr/sbin:/sbin";
    QTest::newRow("the inherited search path follows")
        << "/home/linuxbrew/.linuxbrew/bin/brew" << OptionalString(QStringLiteral("/usr/bin:/bin"))
        << "/home/linuxbrew/.linuxbrew/bin:/home/linuxbrew/.linuxbrew/sbin:/usr/bin:/bin";
}

void tst_SystemMaintenanceProbe::probeEnvironment()
{
    QFETCH(QString, brew);
    QFETCH(OptionalString, inherited);
    QFETCH(QString, path);
    QCOMPARE(brewProbeEnvironment(brew, inherited), (ProbeEnvironment{{QStringLiteral("PATH"), path}}));
}

// The variable wins if it is absolute, and loses its trailing slash; otherwise the folder is
// `Homebrew` inside the user's caches.
void tst_SystemMaintenanceProbe::cacheFolder_data()
{
    QTest::addColumn<OptionalString>("variable");
    QTest::addColumn<QString>("folder");

    QTest::newRow("the user's caches") << OptionalString() << "/home/ada/.cache/Homebrew";
    QTest::newRow("HOMEBREW_CACHE") << OptionalString(QStringLiteral("/srv/brew-cache/")) << "/srv/brew-cache";
    QTest::newRow("a relative HOMEBREW_CACHE is not a folder")
        << OptionalString(QStringLiteral("brew-cache")) << "/home/ada/.cache/Homebrew";
}

void tst_SystemMaintenanceProbe::cacheFolder()
{
    QFETCH(OptionalString, variable);
    QFETCH(QString, folder);
    QCOMPARE(homebrewCacheDirectoryFor(variable, QStringLiteral("/home/ada/.cache")), folder);
}

// Builds a cache in which links name the downloads, and checks which links count as installers,
// under which name and in which order.
void tst_SystemMaintenanceProbe::cachedInstallers()
{
    QTemporaryDir root;
    const QString cache = root.filePath(QStringLiteral("Homebrew"));
    const QString downloads = cache + QStringLiteral("/downloads/");
    writeFile(downloads + QStringLiteral("aaa--firefox-120.0.dmg"), pages(3));
    writeFile(downloads + QStringLiteral("bbb--same-name.zip"), pages(1));
    writeFile(downloads + QStringLiteral("ccc--same-name.zip"), pages(1));
    writeFile(downloads + QStringLiteral("ddd--hidden.dmg"), pages(2));
    writeFile(downloads + QStringLiteral("eee--a-tie.dmg"), pages(1));

    link(downloads + QStringLiteral("aaa--firefox-120.0.dmg"), cache + QStringLiteral("/Cask/firefox--120.0.dmg"));
    link(downloads + QStringLiteral("bbb--same-name.zip"), cache + QStringLiteral("/Cask/same-name.zip"));
    link(downloads + QStringLiteral("eee--a-tie.dmg"), cache + QStringLiteral("/Cask/a-tie.dmg"));
    // From here on come the entries that must be left out or are easily missed: a link to nothing,
    // a JSON file and a manifest are not installers, while links directly in the cache, hidden
    // ones included, count like those in `Cask`.
    link(downloads + QStringLiteral("gone.dmg"), cache + QStringLiteral("/Cask/broken.dmg"));
    link(downloads + QStringLiteral("aaa--firefox-120.0.dmg"), cache + QStringLiteral("/Cask/firefox.json"));
    link(downloads + QStringLiteral("ccc--same-name.zip"), cache + QStringLiteral("/same-name.zip"));
    link(downloads + QStringLiteral("ddd--hidden.dmg"), cache + QStringLiteral("/.hidden.dmg"));
    link(downloads + QStringLiteral("ddd--hidden.dmg"), cache + QStringLiteral("/wget--1.21.bottle_manifest"));
    // With four pages this would head the list if ordinary files counted; only links do.
    writeFile(cache + QStringLiteral("/plain.pkg"), pages(4));
    // The user's own link, though named like Homebrew's.
    writeFile(root.filePath(QStringLiteral("notes.txt")), pages(5));
    link(root.filePath(QStringLiteral("notes.txt")), cache + QStringLiteral("/my--notes.txt"));

    // Stands for each of the one-page downloads, which take up the same space on the same file
    // system.
    const qint64 one = allocated(downloads + QStringLiteral("bbb--same-name.zip"));
    // Largest first (3, 2, then 1 page), and by name where sizes are equal, so `a-tie.dmg`
    // precedes `same-name.zip`. The name is the link's, not the download's. The two equal entries
    // are different downloads, one linked from `Cask` and one from the cache itself, and are not
    // merged.
    const Installers expected{
        {QStringLiteral("firefox--120.0.dmg"), allocated(downloads + QStringLiteral("aaa--firefox-120.0.dmg"))},
        {QStringLiteral(".hidden.dmg"), allocated(downloads + QStringLiteral("ddd--hidden.dmg"))},
        {QStringLiteral("a-tie.dmg"), one},
        {QStringLiteral("same-name.zip"), one},
        {QStringLiteral("same-name.zip"), one}};
    SystemMaintenanceProbe probe;
    QCOMPARE(waitForTask(probe.cachedInstallers(cache)), expected);
    QCOMPARE(waitForTask(probe.cachedInstallers(root.filePath(QStringLiteral("missing")))), Installers());
}

void tst_SystemMaintenanceProbe::directorySizeCountsFilesNotLinks()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("cache"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    // Far larger than the 3 × 2 pages inside the folder, so following either link below would show
    // clearly in the sum.
    writeFile(outside + QStringLiteral("/big.bin"), pages(64));
    const QStringList files{folder + QStringLiteral("/a.dmg"), folder + QStringLiteral("/.hidden"),
                            folder + QStringLiteral("/nested/deeper/b.zip")};
    qint64 expected = 0;
    for (const QString& file : files) {
        writeFile(file, pages(2));
        // Asked of the file system after writing, since the space a file takes depends on the file
        // system and not only on its length.
        expected += allocated(file);
    }
    link(outside, folder + QStringLiteral("/nested/linked-folder"));
    link(outside + QStringLiteral("/big.bin"), folder + QStringLiteral("/linked-file"));

    SystemMaintenanceProbe probe;
    QCOMPARE(waitForTask(probe.directorySize(folder)), expected);
    // A folder reached through a link of its own is still measured.
    link(folder, root.filePath(QStringLiteral("cache-link")));
    QCOMPARE(waitForTask(probe.directorySize(root.filePath(QStringLiteral("cache-link")))), expected);
    // A missing folder measures 0 and is not an error.
    QCOMPARE(waitForTask(probe.directorySize(root.filePath(QStringLiteral("missing")))), 0);
}

// Emptying a cache must delete links as links: the folder itself stays, and whatever the links
// point at outside keeps its files.
void tst_SystemMaintenanceProbe::removeContentsLeavesLinkedFoldersAlone()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("cache"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    writeFile(outside + QStringLiteral("/inner/keep.txt"), "keep");
    // Homebrew's entries only, links among them pointing out of the cache.
    writeFile(homebrewDownload(folder, QStringLiteral("a.dmg")), "a");
    writeFile(folder + QStringLiteral("/.cleaned"), "h");
    writeFile(folder + QStringLiteral("/bootsnap/nested/b.cache"), "b");
    link(outside, folder + QStringLiteral("/") + downloadName(QStringLiteral("linked-folder")));
    link(outside, folder + QStringLiteral("/bootsnap/nested/linked-folder"));
    link(outside + QStringLiteral("/keep.txt"), folder + QStringLiteral("/Cask/linked-file--1.0.dmg"));
    link(root.filePath(QStringLiteral("gone")), folder + QStringLiteral("/Cask/dangling--1.0.dmg"));

    SystemMaintenanceProbe probe;
    QCOMPARE(waitForTask(probe.removeContents(folder)), (CacheRemoval{FolderRemoval::removed, {}}));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(filesBelow(folder), QStringList());
    // Hidden and System make the listing include dot files and dangling links, so that leftovers
    // of those kinds, and empty folders, would be noticed too.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(filesBelow(outside), (QStringList{QStringLiteral("inner/keep.txt"), QStringLiteral("keep.txt")}));

    // An already empty folder counts as removed, whereas a missing one is a failure.
    QCOMPARE(waitForTask(probe.removeContents(folder)).outcome, FolderRemoval::removed); // now empty
    QCOMPARE(waitForTask(probe.removeContents(root.filePath(QStringLiteral("missing")))).outcome,
             FolderRemoval::failed);
}

void tst_SystemMaintenanceProbe::removeContentsRefuses_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("removable");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative") << "outside" << false;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("root spelt otherwise") << "//./" << false;
    // Refused although its spelling looks harmless: the path has to be judged by where it leads.
    QTest::newRow("a link to the root") << "<root>/root-link" << false;
    QTest::newRow("a folder") << "<root>/outside" << true;
}

void tst_SystemMaintenanceProbe::removeContentsRefuses()
{
    QFETCH(QString, folder);
    QFETCH(bool, removable);
    QTemporaryDir root;
    link(QStringLiteral("/"), root.filePath(QStringLiteral("root-link")));
    folder.replace(QLatin1String("<root>"), root.path());
    // The root itself is only ever asked about, never handed to a removal.
    QCOMPARE(isRemovableFolderPath(folder), removable);
    // Removal is tried for the removable folder and for the empty and relative paths; rows that
    // lead to `/` stop after the path check above.
    if (removable || !folder.startsWith(u'/')) {
        writeFile(root.filePath(QStringLiteral("outside/keep.txt")), "keep");
        const QString previous = QDir::currentPath();
        // Makes the relative row meaningful: from here `outside` names the real folder with
        // `keep.txt` in it, so only the refusal keeps that file.
        QDir::setCurrent(root.path());
        QCOMPARE(removeFolderContents(folder), removable);
        QDir::setCurrent(previous);
        // The file is gone exactly when the path was removable.
        QCOMPARE(filesBelow(root.filePath(QStringLiteral("outside"))).isEmpty(), removable);
    }
}

void tst_SystemMaintenanceProbe::cacheCleanUpRefusesWhatIsNoCache_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<FolderRemoval>("result");

    // The home folder and the one above it hold Homebrew's entries too, as
    // they would once brew itself had used them as its cache: where they
    // are is what refuses them.
    QTest::newRow("the home folder") << "<root>/home" << FolderRemoval::refused;
    // Resolves to the home folder only because `Documents` exists there; the test creates it with
    // the letter.
    QTest::newRow("the home folder spelt otherwise") << "<root>/home/./Documents/.." << FolderRemoval::refused;
    QTest::newRow("a link to the home folder") << "<root>/home-link" << FolderRemoval::refused;
    QTest::newRow("a link to a link to the home folder") << "<root>/home-link-link" << FolderRemoval::refused;
    QTest::newRow("the folder above the home folder") << "<root>" << FolderRemoval::refused;
    QTest::newRow("the root") << "/" << FolderRemoval::refused;
    QTest::newRow("unrelated files only") << "<root>/projects" << FolderRemoval::refused;
    QTest::newRow("a cache") << "<root>/cache" << FolderRemoval::removed;
    QTest::newRow("a cache reached through a link") << "<root>/cache-link" << FolderRemoval::removed;
    // API documents alone make no cache of Homebrew's: a web project may hold like names.
    QTest::newRow("API files only") << "<root>/api-only" << FolderRemoval::refused;
    QTest::newRow("a cache of one download") << "<root>/one-download" << FolderRemoval::removed;
    // An empty folder shows no sign of being a cache, yet it succeeds because there is nothing in
    // it to lose.
    QTest::newRow("an empty folder: nothing to remove") << "<root>/empty" << FolderRemoval::removed;
    QTest::newRow("a missing folder") << "<root>/missing" << FolderRemoval::failed;
}

// Builds one tree holding all the folders the rows name, then checks that a refused clean-up
// changes no file and that an accepted one empties its target alone.
void tst_SystemMaintenanceProbe::cacheCleanUpRefusesWhatIsNoCache()
{
    QFETCH(QString, folder);
    QFETCH(FolderRemoval, result);
    QTemporaryDir root;
    const auto path = [&root](const char* name) { return root.filePath(QString::fromUtf8(name)); };
    const QString home = path("home");
    writeFile(home + QStringLiteral("/Documents/letter.txt"), "Dear Ada");
    writeFile(home + QStringLiteral("/.ssh/id_ed25519"), "secret");
    // A genuine-looking download inside the home folder, and below it one in the folder above, so
    // that those rows are not refused merely for lack of cache entries.
    writeFile(home + QStringLiteral("/downloads/") + downloadName(QStringLiteral("keka-1.4.dmg")), pages(1));
    writeFile(path("Cask/vlc--3.0.dmg"), pages(1));
    link(home, path("home-link"));
    link(path("home-link"), path("home-link-link"));
    // This folder only resembles a cache: `api-notes`, a file called `downloads.txt` and a name
    // with two dashes each come close to an entry without being one.
    writeFile(path("projects/notes.txt"), "notes");
    writeFile(path("projects/api-notes/plan.md"), "plan");
    writeFile(path("projects/downloads.txt"), "a file, not the folder");
    writeFile(path("projects/notes--draft.txt"), "a file named with two dashes, not a download");
    const QString download = path("cache/downloads/") + downloadName(QStringLiteral("Firefox 131.0.dmg"));
    writeFile(download, pages(2));
    link(download, path("cache/firefox--131.0.dmg"));
    writeFile(path("cache/api/cask.jws.json"), "{}");
    writeFile(path("cache/.cleaned"));
    link(path("cache"), path("cache-link"));
    writeFile(path("api-only/api/formula.jws.json"), "{}");
    writeFile(path("one-download/") + downloadName(QStringLiteral("wget-1.21.tar.gz")), pages(1));
    QDir().mkpath(path("empty"));

    folder.replace(QLatin1String("<root>"), root.path());
    // Follows links and dots, so `<root>/cache-link` becomes the real `cache` folder, where the
    // files will disappear.
    const QString target = QFileInfo(folder).canonicalFilePath();
    // Both sides are canonical because the temporary folder may itself lie behind a link. For the
    // cache rows this gives `cache/`; the closing slash keeps names that merely begin alike, such
    // as `cache-link`, from matching.
    const QString emptied = QDir(QFileInfo(root.path()).canonicalFilePath()).relativeFilePath(target) + u'/';
    // Listed before the clean-up. For an accepted row the files below the target are then taken
    // out, and what is left must match the listing afterwards.
    QStringList expected = filesBelow(root.path());
    if (result == FolderRemoval::removed)
        expected.removeIf([&emptied](const QString& file) { return file.startsWith(emptied); });

    // The last argument makes the temporary `home` the folder to protect, so the test does not
    // depend on the real one.
    SystemMaintenanceProbe probe({}, HomebrewGlobalTurn::shared(), nullptr, home);
    QCOMPARE(waitForTask(probe.removeContents(folder)).outcome, result);
    QCOMPARE(filesBelow(root.path()), expected);
    if (result == FolderRemoval::removed)
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
}

// A walk that kept one descriptor open per level would fail here, since the tree is 300 folders
// deep and the process may hold only 64 open files.
void tst_SystemMaintenanceProbe::treesDeeperThanTheDescriptorLimit()
{
    QTemporaryDir root;
    const QString cache = root.filePath(QStringLiteral("cache"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), pages(8));
    // Far deeper than the limit below allows folders to be open at once.
    constexpr int depth = 300;
    QString folder = cache + QStringLiteral("/bootsnap");
    qint64 expected = 0;
    for (int level = 0; level < depth; ++level) {
        folder += QStringLiteral("/d");
        // Files lie at levels 0, 50, 100, 150, 200, 250 and 299, with 1, 2, 3, 4, 5, 6 and 6
        // pages: 27 in all. The one at the last level also makes sure that the whole chain of
        // folders exists.
        if (level % 50 == 0 || level == depth - 1) {
            writeFile(folder + QStringLiteral("/f"), pages(1 + level / 50));
            expected += allocated(folder + QStringLiteral("/f"));
        }
        if (level == 200)
            link(outside, folder + QStringLiteral("/outside-link"));
    }
    // Checks the deepest file before the limit drops, so that a tree that was never fully built is
    // not mistaken for a probe that cannot go deep.
    QVERIFY(QFileInfo(folder + QStringLiteral("/f")).isFile());

    SystemMaintenanceProbe probe;
    {
        // Lowered only after the tree is built and only inside this block, which raises it again
        // before the final checks, or when a comparison fails.
        OpenFileLimit limit(64);
        QVERIFY(limit.lowered());
        // Both measurements must come before the removal, which leaves nothing to measure.
        // Counting the linked folder would add its 8 pages to the 27.
        const qint64 measured = waitForTask(probe.directorySize(cache));
        const HomebrewCacheUsage usage = waitForTask(probe.cacheUsage(cache));
        const FolderRemoval removal = waitForTask(probe.removeContents(cache)).outcome;
        QCOMPARE(measured, expected);
        QCOMPARE(usage, (HomebrewCacheUsage{expected, {}}));
        QCOMPARE(removal, FolderRemoval::removed);
    }
    QVERIFY(QFileInfo(cache).isDir());
    QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    // The link inside went, never what it pointed at.
    QCOMPARE(filesBelow(outside), QStringList{QStringLiteral("keep.txt")});
}

int main(int argc, char** argv)
{
    // Five arguments: the program, the mode, the brew, the pipe and the limit. Decided before an
    // application object exists here, because runAndQuit creates and destroys its own.
    if (argc == 5 && qstrcmp(argv[1], quitMode) == 0)
        return runAndQuit(argc, argv);
    QCoreApplication application(argc, argv);
    tst_SystemMaintenanceProbe test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_SystemMaintenanceProbe.moc"
