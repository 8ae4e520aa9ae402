/*
 * Checks how the executor runs brew commands one at a time and how it cancels them, with real
 * processes started from fake brew scripts. Each test that runs a command gives the executor a
 * turn of its own, starts commands through record and then polls the Outcome while the event loop
 * drives the coroutines. There are two ways to cancel: a TaskCancellation drops a command still
 * waiting for its turn, while cancel with a token signals the process that is running. Scripts
 * report back through files, such as pid files, and some wait on FIFO gates.
 */
#include "homebrew/HomebrewToken.h"
#include "homebrew/ProcessLaunchError.h"
#include "homebrew/SystemBrewProcessRunner.h"
#include "homebrew/SystemHomebrewCommandExecutor.h"
#include "support/ProcessHandle.h"

#include "ChildProcesses.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "PipeOnlyRunner.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

namespace {

// Written by record. The flag done is set last, after the result or the error, so a test that sees
// it true can read the other fields as final.
struct Outcome {
    bool done = false;
    bool started = false;
    std::optional<BrewProcessResult> result;
    QString error;
};

// Keeps a test that fails midway from leaving while its run still writes
// into it; declared before the sweeper, so the tree is killed first.
struct AwaitRunEnd {
    const Outcome& outcome;
    ~AwaitRunEnd() { (void)QTest::qWaitFor([this] { return outcome.done; }, 30000); }
};

// A QCoro task starts at once and runs on after its Task object is dropped, which is why the tests
// can ignore the return value. The request and the cancellation are copied into the coroutine;
// executor and outcome are references and must outlive the run.
QCoro::Task<> record(HomebrewCommandExecuting& executor, HomebrewCommandRequest request,
                     TaskCancellation cancellation, Outcome& outcome)
{
    try {
        auto running = executor.execute(request, [&outcome] { outcome.started = true; }, {}, cancellation);
        outcome.result = co_await running;
    } catch (const Error& error) {
        // Keeps the type name alone, so that a test can compare it as text. An exception not
        // derived from Error is not caught here, and done then stays false.
        outcome.error = error.typeName();
    }
    outcome.done = true;
}

// The token is also the third argument, so a script finds it in $3.
HomebrewCommandRequest installRequest(const QString& brew, const QString& token)
{
    return {token, brew, {QStringLiteral("install"), QStringLiteral("--cask"), token},
            {{QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"))}}};
}

// The live runner, with a look at the run before its child is handed over
// and after the run has ended.
class HookedRunner final : public BrewProcessRunning {
public:
    std::function<void(const std::shared_ptr<ProcessHandle>&)> beforeStart;
    std::function<void()> afterEnd;

    QCoro::Task<BrewProcessResult> run(QString executablePath, QStringList arguments, BrewEnvironment environment,
                                       StartHandler onStart, OutputHandler onOutput) override
    {
        // The inner task is held in a local until it has been awaited. The start handler captures
        // this, so the runner must outlive the run.
        auto running = runner_.run(
            executablePath, arguments, environment,
            [this, onStart](const std::shared_ptr<ProcessHandle>& process) {
                // Comes before onStart, so at this point the child is already running but the
                // executor has not been told of it.
                if (beforeStart)
                    beforeStart(process);
                onStart(process);
            },
            onOutput);
        const BrewProcessResult result = co_await running;
        // The inner run is over and its child reaped, but the executor is still waiting for this
        // coroutine and has not yet cleared its registration.
        if (afterEnd)
            afterEnd();
        co_return result;
    }

private:
    SystemBrewProcessRunner runner_;
};

// A file that does not exist yet gives an empty list, so a test can poll before the script has
// created it. Skipping empty parts drops the piece after the last newline: "a\nc\n" gives a and c.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_SystemHomebrewCommandExecutor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void runsOneAtATimeInOrder();
    void failedLaunchFreesTheTurn();
    void tokenForm_data();
    void tokenForm();
    void refusedTokenStartsNothing();
    void cancelSignalsTheWholeTree_data();
    void cancelSignalsTheWholeTree();
    void cancelAtTheEdgesOfARun_data();
    void cancelAtTheEdgesOfARun();
    void cancelWithoutProcess();
};

void tst_SystemHomebrewCommandExecutor::initTestCase()
{
    adoptOrphanedDescendants();
}

// Three commands compete for one turn. Each script notes its token and then blocks on its own
// gate, so the test decides when a run ends and can look at the queue in between.
void tst_SystemHomebrewCommandExecutor::runsOneAtATimeInOrder()
{
    FakeBrewBuilder fake;
    const QString started = fake.filePath(QStringLiteral("started"));
    const QString brew = fake.writeBrew("echo \"$3\" >> \"$FAKE_BREW_DIR/started\"\n"
                                        "read go < \"$FAKE_BREW_DIR/gate-$3\"\n");
    HomebrewGlobalTurn turn;
    SystemHomebrewCommandExecutor executor(nullptr, {}, turn);
    Outcome a, b, c;
    AwaitRunEnd awaitA{a}, awaitB{b}, awaitC{c};
    // Declared after the waits, so on an early return the gates go first and the waits follow.
    // There is no gate for b, because its script must not run.
    FifoGate gateA(fake.filePath(QStringLiteral("gate-a")));
    FifoGate gateC(fake.filePath(QStringLiteral("gate-c")));

    TaskCancellation cancelB;
    record(executor, installRequest(brew, QStringLiteral("a")), {}, a);
    record(executor, installRequest(brew, QStringLiteral("b")), cancelB, b);
    record(executor, installRequest(brew, QStringLiteral("c")), {}, c);

    QTRY_COMPARE(linesOf(started), QStringList{QStringLiteral("a")});
    QTRY_VERIFY(a.started); // the child may write before its launch is reported
    QVERIFY(executor.runningProcess(QStringLiteral("a")));
    // The two waiters are b and c; a holds the turn and is not counted.
    QCOMPARE(turn.waiterCount(), 2);
    QVERIFY(!executor.cancel(QStringLiteral("c"))); // still waiting: nothing to signal

    // b is cancelled while it waits: it never starts, and c follows a.
    cancelB.cancel();
    gateA.release();
    QTRY_VERIFY(c.started);
    // No polling is needed here: c can start only after a has given up the turn, so a must already
    // be finished.
    QVERIFY(a.done && a.result);
    QCOMPARE(a.result->terminationStatus, 0);
    QVERIFY(b.done && !b.started);
    QCOMPARE(b.error, QStringLiteral("CancellationError"));
    QVERIFY(!executor.runningProcess(QStringLiteral("a")));

    gateC.release();
    QTRY_VERIFY(c.done);
    // The file proves it from the children's side: b's script wrote nothing, and c came after a.
    QCOMPARE(linesOf(started), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QVERIFY(!turn.isBusy());
    QVERIFY(!executor.runningProcess(QStringLiteral("c")));
}

// The first command fails before any process exists. If that path kept the turn, the second would
// wait for ever and the poll on next.done would time out.
void tst_SystemHomebrewCommandExecutor::failedLaunchFreesTheTurn()
{
    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew("echo ran\n");
    HomebrewGlobalTurn turn;
    SystemHomebrewCommandExecutor executor(nullptr, {}, turn);

    Outcome missing, next;
    record(executor, installRequest(fake.filePath(QStringLiteral("no-brew")), QStringLiteral("keka")), {}, missing);
    record(executor, installRequest(brew, QStringLiteral("keka")), {}, next);
    QTRY_VERIFY(next.done);
    QCOMPARE(missing.error, QStringLiteral("ProcessLaunchError"));
    QVERIFY(!missing.started);
    QVERIFY(next.result);
    QCOMPARE(next.result->outputTail, QStringLiteral("ran\n"));
    QVERIFY(!turn.isBusy());
}

// By these rows a token is one part or three parts split by slashes, made of ASCII letters, digits
// and a few marks. A part may not be empty, "." or "..", and a leading dash is refused because
// brew would read it as an option.
void tst_SystemHomebrewCommandExecutor::tokenForm_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "visual-studio-code" << true;
    QTest::newRow("versioned") << "temurin@17" << true;
    QTest::newRow("marks") << "font_hack+nerd.v2" << true;
    QTest::newRow("tap-qualified") << "someone/tools/keka" << true;
    QTest::newRow("leading dash") << "-rf" << false;
    QTest::newRow("an option") << "--zap" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("space") << "keka now" << false;
    QTest::newRow("shell characters") << "keka;rm" << false;
    QTest::newRow("tap without token") << "homebrew/cask" << false;
    QTest::newRow("empty part") << "someone//keka" << false;
    QTest::newRow("trailing slash") << "keka/" << false;
    QTest::newRow("non-ASCII letter") << "caf\u00E9" << false;
    QTest::newRow("dot-dot part") << "someone/../keka" << false;
    QTest::newRow("dot part") << "./tools/keka" << false;
    // Names ending in .rb or .json are refused as files, though dots elsewhere in a token are
    // fine, as the last row shows.
    QTest::newRow("a cask file") << "evil.rb" << false;
    QTest::newRow("a cask document") << "someone/tools/evil.json" << false;
    QTest::newRow("dots inside a token") << "font-hack.nerd..v2" << true;
}

void tst_SystemHomebrewCommandExecutor::tokenForm()
{
    QFETCH(QString, token);
    QFETCH(bool, valid);
    QCOMPARE(isHomebrewTokenForm(token), valid);
}

void tst_SystemHomebrewCommandExecutor::refusedTokenStartsNothing()
{
    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew("touch \"$FAKE_BREW_DIR/ran\"\n");
    HomebrewGlobalTurn turn;
    SystemHomebrewCommandExecutor executor(nullptr, {}, turn);

    HomebrewCommandRequest sneaky = installRequest(brew, QStringLiteral("keka"));
    // The token itself is valid here and the extra argument is not, so the request is refused only
    // if the arguments are checked as well.
    sneaky.arguments.append(QStringLiteral("../other"));
    for (const HomebrewCommandRequest& request : {installRequest(brew, QStringLiteral("--force")), sneaky}) {
        Outcome outcome;
        record(executor, request, {}, outcome);
        // Checked without polling: the refusal has to come before the coroutine first suspends,
        // and so before it takes the turn.
        QVERIFY(outcome.done);
        QCOMPARE(outcome.error, QStringLiteral("InvalidHomebrewTokenError"));
        QVERIFY(!turn.isBusy());
    }
    QVERIFY(!QFile::exists(fake.filePath(QStringLiteral("ran"))));
    QVERIFY(!InvalidHomebrewTokenError(QStringLiteral("--force")).errorDescription().isEmpty());
}

// Each row builds brew, a shell under it and a tool under that shell, then says how brew must end
// after a cancel. The steps go from interrupt to termination to kill, and the last two columns
// tell how far the tree forces them.
void tst_SystemHomebrewCommandExecutor::cancelSignalsTheWholeTree_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("brewScript");
    QTest::addColumn<QByteArray>("shellScript");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signalled");
    // Whether the tree needs the termination, and then the kill, to end.
    QTest::addColumn<bool>("needsTermination");
    QTest::addColumn<bool>("needsKill");

    // Each shell starts its child with the interrupt at its default, as a
    // terminal's job would be; `wait` lets a trapped interrupt in at once.
    // Where brew should die of a signal it ends as a plain foreground
    // process, so that no shell can exit on its child's status first.
    const QByteArray startShell = "env --default-signal=INT /bin/sh \"$FAKE_BREW_DIR/shell\" &\n";
    // A process notes its pid itself, once its interrupt is back at the default.
    const QByteArray startTool
        = "env --default-signal=INT /bin/sh -c 'echo $$ > \"$FAKE_BREW_DIR/tool.pid\"; exec sleep 1000' &\n";
    // A shell's background jobs ignore the interrupt, as they do in scripts.
    const QByteArray backgroundShell = "/bin/sh \"$FAKE_BREW_DIR/shell\" &\n";
    const QByteArray backgroundTool = "sleep 1000 &\necho $! > \"$FAKE_BREW_DIR/tool.pid\"\nwait $!\n";

    for (const bool terminal : {true, false}) {
        // Fills in the first column itself, so each row goes on with brewScript. The name carries
        // the mode, which keeps the two passes of the loop apart in the test output.
        const auto row = [terminal](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, terminal ? "terminal" : "pipe") << terminal;
        };
        // A POSIX shell cannot trap a signal that was ignored when it started, and background jobs
        // of a script start with the interrupt ignored. The inner trap works only because env
        // restores the default first.
        row("brew exits 130 on the interrupt")
            << "trap 'exit 130' INT\n" + startShell + "wait $!\n" << "trap 'exit 130' INT\n" + startTool + "wait $!\n"
            << 130 << false << false << false;
        // exec replaces the script but keeps its pid, so the pid brew noted is now that of sleep,
        // which dies of signal 2.
        row("the interrupt ends every process")
            << startShell + "exec sleep 1000\n" << startTool + "wait $!\n" << 2 << true << false << false;
        // An ignored signal stays ignored across exec, so the sleep that replaces brew survives
        // the interrupt and ends on SIGTERM, status 15.
        row("the interrupt is ignored, termination follows")
            << "trap '' INT\n" + backgroundShell + "exec sleep 1000\n" << backgroundTool << 15 << true << true << false;
        row("background children outlive brew")
            << backgroundShell + "exec sleep 1000\n" << backgroundTool << 2 << true << true << false;
        // With the hang-up ignored too, the end of brew's terminal session cannot finish the
        // children off, so the termination step must reach them.
        row("children ignore the interrupt and the hang-up")
            << backgroundShell + "exec sleep 1000\n" << "trap '' INT HUP\n" + backgroundTool << 2 << true << true
            << false;
        // A new session also means a new process group, so a signal to brew's group would miss the
        // tool. Script jobs share the shell's group, so setsid need not fork and $! stays the pid
        // of the sleep.
        row("a child in a session of its own")
            << backgroundShell + "exec sleep 1000\n"
            << QByteArray("setsid sleep 1000 &\necho $! > \"$FAKE_BREW_DIR/tool.pid\"\nwait $!\n") << 2 << true
            << true << false;
        // The children inherit both ignored signals, so the whole tree lasts until SIGKILL, status
        // 9.
        row("brew ignores the interrupt and termination")
            << "trap '' INT TERM\n" + backgroundShell + "exec sleep 1000\n" << backgroundTool << 9 << true << true
            << true;
    }
}

// Starts the tree, waits until it is complete, cancels once by token and then checks brew's status
// and that each noted process is gone.
void tst_SystemHomebrewCommandExecutor::cancelSignalsTheWholeTree()
{
    QFETCH(bool, terminal);
    QFETCH(QByteArray, brewScript);
    QFETCH(QByteArray, shellScript);
    QFETCH(int, status);
    QFETCH(bool, signalled);
    QFETCH(bool, needsTermination);
    QFETCH(bool, needsKill);

    // A step the tree must not need is put out of reach.
    const auto step = [](bool needed) { return needed ? 100ms : std::chrono::milliseconds(10min); };
    HomebrewGlobalTurn turn;
    const std::shared_ptr<BrewProcessRunning> runner
        = terminal ? std::make_shared<SystemBrewProcessRunner>() : std::make_shared<PipeOnlyRunner>();
    SystemHomebrewCommandExecutor executor(
        runner, {QStringLiteral("/usr/bin/pgrep"), step(needsTermination), step(needsKill)}, turn);
    FakeBrewBuilder fake;
    Outcome outcome;
    AwaitRunEnd awaitRunEnd{outcome};
    ProcessSweeper sweeper;
    QStringList pidFiles;
    // brew.pid comes first, and the check against tree.first() below relies on that. The sweeper
    // learns the files before anything starts.
    for (const char* name : {"brew.pid", "shell.pid", "tool.pid"}) {
        pidFiles.append(fake.filePath(QString::fromLatin1(name)));
        sweeper.addFromFile(pidFiles.last());
    }
    fake.writeScript(QStringLiteral("shell"), "echo $$ > \"$FAKE_BREW_DIR/shell.pid\"\n" + shellScript);
    const QString brew = fake.writeBrew("echo $$ > \"$FAKE_BREW_DIR/brew.pid\"\n" + brewScript);

    record(executor, installRequest(brew, QStringLiteral("keka")), {}, outcome);

    QList<qint64> tree;
    // A pid reads as 0 until its file has been written. Cancelling earlier could miss a process
    // that is not there yet.
    QTRY_VERIFY([&] {
        tree.clear();
        for (const QString& file : pidFiles)
            tree.append(readProcessIdentifier(file));
        return !tree.contains(0);
    }());
    // Polled, because brew can write its pid before the executor has registered the launch.
    QTRY_COMPARE(executor.runningProcess(QStringLiteral("keka")), tree.first());
    QVERIFY(executor.cancel(QStringLiteral("keka")));

    // A step marked as not needed is ten minutes away, far longer than this poll waits. A tree
    // that does depend on it fails here or in the pid checks.
    QTRY_VERIFY(outcome.done);
    QVERIFY(outcome.result);
    QCOMPARE(outcome.result->terminationStatus, status);
    QCOMPARE(outcome.result->terminatedByUncaughtSignal, signalled);
    QVERIFY(outcome.result->endedThroughInterrupt());
    QVERIFY(!turn.isBusy());
    // Each pid is polled by itself, as children may outlast brew and end at a later step.
    for (qint64 pid : std::as_const(tree))
        QTRY_VERIFY2(processIsGone(pid), qPrintable(QString::number(pid)));
    QVERIFY(!executor.runningProcess(QStringLiteral("keka")));
}

// Covers the two moments at which the executor's record and the real process disagree. The first
// cancel must be accepted and end the child with SIGINT; the second must be refused and leave the
// result at status 0.
void tst_SystemHomebrewCommandExecutor::cancelAtTheEdgesOfARun_data()
{
    QTest::addColumn<bool>("beforeRegistration");
    QTest::addColumn<QByteArray>("brewScript");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signalled");

    // Output can come before the child is registered: a cancel then waits
    // for the registration instead of being lost.
    QTest::newRow("launched, not yet registered")
        << true << QByteArray("echo Downloading\nexec sleep 1000\n") << true << SIGINT << true;
    // Once the run has returned, its child has been reaped while the
    // registration is still there; the number may already be another's.
    QTest::newRow("reaped, still registered") << false << QByteArray("echo done\n") << false << 0 << false;
}

void tst_SystemHomebrewCommandExecutor::cancelAtTheEdgesOfARun()
{
    QFETCH(bool, beforeRegistration);
    QFETCH(QByteArray, brewScript);
    QFETCH(bool, accepted);
    QFETCH(int, status);
    QFETCH(bool, signalled);

    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew(brewScript);
    HomebrewGlobalTurn turn;
    auto runner = std::make_shared<HookedRunner>();
    SystemHomebrewCommandExecutor executor(runner, {}, turn);
    ProcessSweeper sweeper;
    // Stays empty if the hook did not run, and then matches neither true nor false in the
    // comparison below.
    std::optional<bool> cancelled;
    const auto cancelNow = [&] {
        // Holds at both edges: before registration there is no entry, and after reaping the entry
        // no longer counts as a running process.
        QVERIFY(!executor.runningProcess(QStringLiteral("keka")));
        cancelled = executor.cancel(QStringLiteral("keka"));
    };
    // The hooks are set before record is called, because the run starts inside that call.
    if (beforeRegistration) {
        runner->beforeStart = [&](const std::shared_ptr<ProcessHandle>& process) {
            sweeper.add(process->pid());
            cancelNow();
        };
    } else {
        runner->afterEnd = cancelNow;
    }
    Outcome outcome;
    AwaitRunEnd awaitRunEnd{outcome};
    record(executor, installRequest(brew, QStringLiteral("keka")), {}, outcome);

    QTRY_VERIFY(outcome.done);
    QCOMPARE(cancelled, accepted);
    QVERIFY(outcome.started && outcome.result);
    QCOMPARE(outcome.result->terminationStatus, status);
    QCOMPARE(outcome.result->terminatedByUncaughtSignal, signalled);
    QVERIFY(!turn.isBusy());
    // A refused cancel must not leave later steps pending, since they could signal a pid that now
    // belongs to another process.
    if (!accepted)
        QCOMPARE(executor.cancelsUnderWay(), 0);
}

// A token the executor has not seen gives false, so a caller can tell that nothing was signalled.
void tst_SystemHomebrewCommandExecutor::cancelWithoutProcess()
{
    HomebrewGlobalTurn turn;
    SystemHomebrewCommandExecutor executor(nullptr, {}, turn);
    QVERIFY(!executor.cancel(QStringLiteral("keka")));
}

QTEST_GUILESS_MAIN(tst_SystemHomebrewCommandExecutor)
#include "tst_SystemHomebrewCommandExecutor.moc"
