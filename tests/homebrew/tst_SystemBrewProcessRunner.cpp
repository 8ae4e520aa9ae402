/*
 * Runs small fake brew scripts through a process runner and checks what comes back: output chunks,
 * the filtered tail, the exit status and launch errors. Most tests go through runToEnd, which
 * starts the task, gathers chunks and pids in a Run and waits for the end. One stream is seen in
 * two ways: the output handler gets the cleaned text in full, while outputTail holds the filtered
 * end from which a failure is judged. Where timing matters, a script blocks on a FIFO gate until
 * the output handler opens it. One table test feeds the UTF-8 decoder directly, with no process.
 */
#include "homebrew/BrewOutputAggregator.h"
#include "homebrew/BrewOutputCollector.h"
#include "homebrew/ProcessLaunchError.h"
#include "homebrew/SystemBrewProcessRunner.h"
#include "support/HomebrewFailure.h"
#include "support/ProcessHandle.h"

#include "ChildProcesses.h"
#include "PipeOnlyRunner.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QtTest>
#include <QCoroTask>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// The start handler appends one pid per call, so the size of started shows how often it was
// called, not just that it was.
struct Run {
    BrewProcessResult result;
    QString output;
    QList<qint64> started;
};

// Passes on PATH alone, which the scripts need to find tools such as cat, stty and sleep. Any
// other variable a script sees, such as TERM, was therefore not inherited from the environment the
// test itself runs in.
BrewEnvironment baseEnvironment()
{
    return {{QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"))}};
}

// Waits for the task before returning, which is what lets both handlers write into the local run
// by reference. The arguments are fixed because the fake scripts here do not look at them;
// alsoOnOutput lets a test react while the child is still alive.
Run runToEnd(BrewProcessRunning& runner, const QString& executable, const BrewEnvironment& environment = baseEnvironment(),
             const std::function<void(const QString&)>& alsoOnOutput = {})
{
    Run run;
    run.result = waitForTask(runner.run(
        executable, {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("keka")}, environment,
        [&run](const std::shared_ptr<ProcessHandle>& process) { run.started.append(process->pid()); },
        [&run, alsoOnOutput](const QString& chunk) {
            // A failed check returns from this lambda only: the chunk is not recorded and the run
            // goes on, but the test is still marked as failed.
            QVERIFY(!chunk.isEmpty());
            run.output += chunk;
            if (alsoOnOutput)
                alsoOnOutput(chunk);
        }));
    return run;
}

} // namespace

// Qt Test runs initTestCase first. A slot whose name ends in _data fills the table for its
// partner, which then runs once for each row.
class tst_SystemBrewProcessRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void replaysRealOutput_data();
    void replaysRealOutput();
    void cleansEscapesAndLineEnds();
    void childHasItsOwnTerminal();
    void pipeWhenNoTerminal();
    void characterSplitAcrossWrites();
    void decoderCarriesOnlyUnfinishedCharacters_data();
    void decoderCarriesOnlyUnfinishedCharacters();
    void strayByteKeepsTheFailure();
    void tailKeepsLastFilteredCharacters();
    void terminationStatus_data();
    void terminationStatus();
    void backgroundChildHoldingTerminal();
    void outputClosedBeforeExit();
    void launchFailure_data();
    void launchFailure();
};

void tst_SystemBrewProcessRunner::initTestCase()
{
    adoptOrphanedDescendants();
}

// Each row names a transcript, the exit status to fake, a text the tail must keep and, if not
// empty, one the filter must remove from it.
void tst_SystemBrewProcessRunner::replaysRealOutput_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("dropped");

    QTest::newRow("overwrite warning")
        << "homebrew/upgrade-overwriting-existing-app.txt" << 1
        << "Error: It seems the App source '/usr/local/Caskroom/keka/1.1.28/Keka.app' is not there.\n"
           "==> Upgrading launchpad-manager to latest"
        << "; overwriting.";
    // The check mark is two characters of three UTF-8 bytes each, U+2714 and the variation
    // selector U+FE0E; both have to survive decoding and the filter.
    QTest::newRow("check marks and sudo")
        << "homebrew/upgrade-sudo-terminal-required.txt" << 1
        << "\u2714\uFE0E Cask proxyman (6.11.0,61100)" << QString();
    QTest::newRow("failed download")
        << "homebrew/install-download-failed-404.txt" << 1
        << "\u2718 Cask bambu-studio (02.05.03.61,20260414213734)\nError: Download failed" << QString();
}

void tst_SystemBrewProcessRunner::replaysRealOutput()
{
    QFETCH(QString, fixture);
    QFETCH(int, status);
    QFETCH(QString, kept);
    QFETCH(QString, dropped);

    FakeBrewBuilder fake;
    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, fake.writeReplayingBrew(fixture, status));

    const QString transcript = QString::fromUtf8(readFixture(fixture));
    // The handler's text must equal the transcript exactly, so the filter may touch the tail but
    // not the live output.
    QCOMPARE(run.output, transcript);
    QCOMPARE(run.started.size(), 1);
    QCOMPARE(run.result.terminationStatus, status);
    QVERIFY(!run.result.terminatedByUncaughtSignal);
    QVERIFY2(run.result.outputTail.contains(kept), qPrintable(run.result.outputTail));
    if (!dropped.isEmpty()) {
        // Makes sure the text was there to be dropped; without this the next check would also pass
        // on a fixture that lacks it.
        QVERIFY(transcript.contains(dropped));
        QVERIFY(!run.result.outputTail.contains(dropped));
    }
}

// Three rules in one script: colour sequences vanish, a lone carriage return becomes a line end
// (a\rb gives two lines), and an escape that starts no such sequence, ESC X, is passed through
// unchanged.
void tst_SystemBrewProcessRunner::cleansEscapesAndLineEnds()
{
    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew(
        "printf '\\033[1;32m==>\\033[0m \\033[1mInstalling Cask keka\\033[0m\\n'\n"
        "printf 'a\\rb\\n'\n"
        "printf 'kept \\033Xescape\\n'\n");
    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, brew);
    QCOMPARE(run.output, QStringLiteral("==> Installing Cask keka\na\nb\nkept \x1bXescape\n"));
}

void tst_SystemBrewProcessRunner::childHasItsOwnTerminal()
{
    FakeBrewBuilder fake;
    // A descriptor this process leaves open to children must not reach brew.
    const int opened = ::open("/dev/null", O_RDONLY);
    // dup2 leaves the copy without close-on-exec, so a plain fork and exec would hand it on. The
    // high number 200 keeps it apart from descriptors the child opens itself, and the script looks
    // for exactly that number.
    const int stray = ::dup2(opened, 200);
    ::close(opened);
    QCOMPARE(stray, 200);
    // Each line prints one fact about the child. Field 6 of /proc/PID/stat is the session id,
    // which equals the process's own pid only in a session leader; stty reads the size from
    // /dev/tty, so it needs a controlling terminal.
    const QString brew = fake.writeBrew(
        "echo \"size $(stty size < /dev/tty)\"\n"
        "echo \"TERM=$TERM COLUMNS=$COLUMNS KEEP=$KEEP\"\n"
        "if read line; then echo \"stdin has $line\"; else echo 'stdin empty'; fi\n"
        "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = \"$$\" ] && echo 'session leader'\n"
        "[ -e /proc/$$/fd/200 ] && echo 'stray descriptor' || echo 'descriptors closed'\n");
    // TERM and COLUMNS are given values the runner has to replace, while KEEP has to come through
    // untouched.
    BrewEnvironment environment = baseEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    environment.insert(QStringLiteral("COLUMNS"), QStringLiteral("80"));
    environment.insert(QStringLiteral("KEEP"), QStringLiteral("yes"));

    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, brew, environment);
    ::close(stray);
    // The size is rows then columns, and COLUMNS matches the second number. Since 80 went in and
    // 180 comes out, the runner's value wins over the caller's.
    QCOMPARE(run.output, QStringLiteral("size 24 180\n"
                                        "TERM=xterm-256color COLUMNS=180 KEEP=yes\n"
                                        "stdin empty\n"
                                        "session leader\n"
                                        "descriptors closed\n"));
    QCOMPARE(run.result.terminationStatus, 0);
}

// Without a terminal the runner sets neither TERM nor COLUMNS, and the shell prints "unset" for
// both. Standard error arrives in the same stream, \r\n counts as one line end and a lone \r as
// another, and the final "c" is delivered although no newline follows it.
void tst_SystemBrewProcessRunner::pipeWhenNoTerminal()
{
    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew("echo \"TERM=${TERM-unset} COLUMNS=${COLUMNS-unset}\"\n"
                                        "echo 'to stderr' >&2\n"
                                        "printf 'a\\r\\nb\\rc'\n"
                                        "exit 5\n");
    PipeOnlyRunner runner;
    const Run run = runToEnd(runner, brew);
    QCOMPARE(run.output, QStringLiteral("TERM=unset COLUMNS=unset\nto stderr\na\nb\nc"));
    QCOMPARE(run.result.terminationStatus, 5);
    QCOMPARE(run.result.outputTail, QStringLiteral("TERM=unset COLUMNS=unset\nto stderr\na\nb\nc"));
}

void tst_SystemBrewProcessRunner::characterSplitAcrossWrites()
{
    FakeBrewBuilder fake;
    FifoGate gate(fake.filePath(QStringLiteral("gate")));
    // The first write ends inside "✔" (E2 9C 94); the rest follows only once
    // the first part has been read and delivered, so the reads are apart.
    const QString brew = fake.writeBrew("printf 'Bottle fetched\\n\\342\\234'\n"
                                        "read go < \"$FAKE_BREW_DIR/gate\"\n"
                                        "printf '\\224\\357\\270\\216 Cask keka (1.4)\\nError: keka: it broke\\n'\n"
                                        "exit 1\n");
    ProcessSweeper sweeper;
    SystemBrewProcessRunner runner;
    bool released = false;
    Run run;
    // The task is kept in a variable so that the handlers, the gate and the sweeper work on locals
    // that stay alive until waitForTask has finished with it.
    auto task = runner.run(
        brew, {}, baseEnvironment(), [&sweeper](const std::shared_ptr<ProcessHandle>& process) { sweeper.add(process->pid()); },
        [&](const QString& chunk) {
            run.output += chunk;
            // The text is tested on the whole output so far, not on the chunk, because the line
            // may itself arrive in pieces. The flag keeps the gate from being released twice.
            if (!released && run.output.contains(u"Bottle fetched\n")) {
                released = true;
                gate.release();
            }
        });
    run.result = waitForTask(std::move(task));
    QVERIFY(released);
    QCOMPARE(run.output, QStringLiteral("Bottle fetched\n\u2714\uFE0E Cask keka (1.4)\nError: keka: it broke\n"));
    QVERIFY(run.result.outputTail.endsWith(QStringLiteral("Error: keka: it broke\n")));
}

// Each row lists successive reads and the text each must give at once. An empty string means that
// the bytes so far could still become a character and are held back.
void tst_SystemBrewProcessRunner::decoderCarriesOnlyUnfinishedCharacters_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QStringList>("decoded");

    QTest::newRow("two-byte split") << QByteArrayList{"caf\xC3", "\xA9!"} << QStringList{"caf", "\u00E9!"};
    QTest::newRow("four-byte split thrice")
        << QByteArrayList{"\xF0", "\x9F", "\x8D", "\xBA ok"} << QStringList{"", "", "", "\U0001F37A ok"};
    QTest::newRow("a stray byte keeps the rest of the read")
        << QByteArrayList{"ok\n", "bad \xFF here\n", "fine\n"} << QStringList{"ok\n", "bad \uFFFD here\n", "fine\n"};
    // E0 has to be followed by a byte from A0 to BF, so E0 80 can no longer become a character.
    // Both bytes are replaced at once, and the later BF is a stray byte of its own.
    QTest::newRow("impossible start is not carried")
        << QByteArrayList{"x\xE0\x80", "\xBFy"} << QStringList{"x\uFFFD\uFFFD", "\uFFFDy"};
    // E2 9C is held back until "b" shows that it will not be completed. Two replacement characters
    // then come before the "b", and nothing is left over to affect "c".
    QTest::newRow("unfinished then broken")
        << QByteArrayList{"a\xE2\x9C", "b", "c"} << QStringList{"a", "\uFFFD\uFFFDb", "c"};
}

void tst_SystemBrewProcessRunner::decoderCarriesOnlyUnfinishedCharacters()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QStringList, decoded);
    // One decoder serves the whole row, since the bytes carried from one read to the next are what
    // is being tested.
    Utf8ChunkDecoder decoder;
    for (qsizetype i = 0; i < reads.size(); ++i)
        QCOMPARE(decoder.decode(reads[i]), decoded[i]);
}

void tst_SystemBrewProcessRunner::strayByteKeepsTheFailure()
{
    // One write, so one read, holds a path in another encoding (Latin-1
    // "é") and the line that decides the failure.
    FakeBrewBuilder fake;
    const QByteArray transcript = readFixture(QStringLiteral("support/brew-failures/install-already-an-app-2017.txt"));
    fake.writeFile(QStringLiteral("output"), "Already downloaded: /Users/ren\xE9/Library/Caches/Homebrew/Cask/"
                                             "charles--4.2.dmg\n" + transcript);
    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, fake.writeBrew("cat \"$FAKE_BREW_DIR/output\"\nexit 1\n"));

    // E9 would open a three-byte character, but the slash after it breaks that off. One byte
    // becomes one U+FFFD, and the slash and everything after it stay as they were.
    QCOMPARE(run.output, QStringLiteral("Already downloaded: /Users/ren\uFFFD/Library/Caches/Homebrew/Cask/"
                                        "charles--4.2.dmg\n") + QString::fromUtf8(transcript));
    // Follows the path from tail to diagnostic to classification, so the test fails if the bad
    // byte costs the line that names the conflict.
    const HomebrewCommandFailure failure = HomebrewCommandFailure::classify(
        {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("charles")},
        run.result.terminationStatus, BrewOutputAggregator::diagnostic(run.result.outputTail), false, false);
    QCOMPARE(failure.kind, HomebrewFailureKind::appConflict);
}

void tst_SystemBrewProcessRunner::tailKeepsLastFilteredCharacters()
{
    FakeBrewBuilder fake;
    // 200 error lines of 50 characters, each followed by a spinner frame.
    const QString brew = fake.writeBrew("i=100\n"
                                        "while [ $i -lt 300 ]; do\n"
                                        "  printf 'Error: line %s of the failure, padded to fifty\\n' $i\n"
                                        "  printf '\\342\\240\\213 Downloading 1.0MB/2.0MB\\n'\n"
                                        "  i=$((i+1))\n"
                                        "done\n"
                                        "exit 1\n");
    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, brew);
    // U+280B is the spinner character the script prints as octal 342 240 213. The handler sees
    // each of the 200 frames; the tail may hold none.
    QCOMPARE(run.output.count(u'\u280B'), 200);
    const QString tail = run.result.outputTail;
    // The filter has to come before the cut: frames removed afterwards would leave fewer than 2000
    // characters. With its newline an error line has 48 characters, 9,600 in all, so the limit
    // does cut, in the middle of a line.
    QCOMPARE(tail.size(), 2000);
    QVERIFY(!tail.contains(u'\u280B'));
    QVERIFY(tail.endsWith(QStringLiteral("Error: line 299 of the failure, padded to fifty\n")));
}

// For a child killed by a signal the status is the bare signal number, 9 for KILL, and not the
// shell's 128 + 9 = 137. The flag tells it apart from a plain exit with 9.
void tst_SystemBrewProcessRunner::terminationStatus_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<bool>("interrupt");

    QTest::newRow("success") << QByteArray("echo done\n") << 0 << false << false;
    QTest::newRow("failure") << QByteArray("exit 7\n") << 7 << false << false;
    // 130 is 128 + 2, the usual exit code after SIGINT. It counts as an interrupt although the
    // process exited normally, so the signal flag stays false.
    QTest::newRow("brew's answer to an interrupt") << QByteArray("exit 130\n") << 130 << false << true;
    QTest::newRow("killed") << QByteArray("kill -KILL $$\n") << 9 << true << true;
    QTest::newRow("interrupted") << QByteArray("kill -INT $$\n") << 2 << true << true;
}

void tst_SystemBrewProcessRunner::terminationStatus()
{
    QFETCH(QByteArray, script);
    QFETCH(int, status);
    QFETCH(bool, signalled);
    QFETCH(bool, interrupt);
    FakeBrewBuilder fake;
    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, fake.writeBrew(script));
    QCOMPARE(run.result.terminationStatus, status);
    QCOMPARE(run.result.terminatedByUncaughtSignal, signalled);
    QCOMPARE(run.result.endedThroughInterrupt(), interrupt);
}

// The run must end when brew exits and not wait for the end of the output, which the helper would
// delay by up to 1000 seconds. What brew wrote before exiting must still arrive.
void tst_SystemBrewProcessRunner::backgroundChildHoldingTerminal()
{
    FakeBrewBuilder fake;
    ProcessSweeper sweeper;
    const QString pidFile = fake.filePath(QStringLiteral("background.pid"));
    // Named before brew runs, so the helper is cleaned up even if a later check leaves the test
    // early.
    sweeper.addFromFile(pidFile);
    // The background child inherits the ignored hang-up and keeps the
    // terminal open after brew, its session leader, has gone.
    const QString brew = fake.writeBrew("trap '' HUP\n"
                                        "sleep 1000 &\n"
                                        "echo $! > \"$FAKE_BREW_DIR/background.pid\"\n"
                                        "echo 'Error: left a helper behind'\n"
                                        "exit 3\n");
    SystemBrewProcessRunner runner;
    const Run run = runToEnd(runner, brew);
    QCOMPARE(run.result.terminationStatus, 3);
    QCOMPARE(run.result.outputTail, QStringLiteral("Error: left a helper behind\n"));
    const qint64 background = readProcessIdentifier(pidFile);
    QVERIFY(background > 0);
    // The helper is still alive, which shows that the run ended without waiting for it and without
    // killing it.
    QVERIFY(!processIsGone(background));
}

// The reverse of the test before: the end of the output must not be taken for the end of the
// child, or the status 4 would be lost.
void tst_SystemBrewProcessRunner::outputClosedBeforeExit()
{
    FakeBrewBuilder fake;
    FifoGate gate(fake.filePath(QStringLiteral("gate")));
    // Output ends first; the child exits only after this test has seen all of it.
    const QString brew = fake.writeBrew("echo 'Error: closing early'\n"
                                        "exec > /dev/null 2>&1\n"
                                        "read go < \"$FAKE_BREW_DIR/gate\"\n"
                                        "exit 4\n");
    SystemBrewProcessRunner runner;
    bool released = false;
    const Run run = runToEnd(runner, brew, baseEnvironment(), [&](const QString&) {
        // Releases on the first chunk only; the line may come in more than one.
        if (released)
            return;
        released = true;
        gate.release();
    });
    QVERIFY(released);
    QCOMPARE(run.result.terminationStatus, 4);
    QCOMPARE(run.result.outputTail, QStringLiteral("Error: closing early\n"));
}

// Without the file, starting it fails with ENOENT. With it, writeFile leaves it without the right
// to execute, which gives EACCES.
void tst_SystemBrewProcessRunner::launchFailure_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("expectedErrno");
    QTest::newRow("missing") << false << ENOENT;
    QTest::newRow("not executable") << true << EACCES;
}

void tst_SystemBrewProcessRunner::launchFailure()
{
    QFETCH(bool, exists);
    QFETCH(int, expectedErrno);
    FakeBrewBuilder fake;
    QString path = fake.filePath(QStringLiteral("brew"));
    if (exists)
        path = fake.writeFile(QStringLiteral("brew"), "#!/bin/sh\necho never\n");

    SystemBrewProcessRunner runner;
    // Both stay false if the failure is reported by the exception alone, with neither handler
    // called.
    bool started = false;
    bool output = false;
    try {
        waitForTask(runner.run(
            path, {}, baseEnvironment(), [&](const std::shared_ptr<ProcessHandle>&) { started = true; },
            [&](const QString&) { output = true; }));
        QFAIL("the run should not start");
    } catch (const ProcessLaunchError& error) {
        QCOMPARE(error.errnoValue(), expectedErrno);
        QCOMPARE(error.executablePath(), path);
        QVERIFY(!error.errorDescription().isEmpty());
    }
    QVERIFY(!started);
    QVERIFY(!output);
}

// The tasks need a running event loop but no display, so the application object is created without
// a GUI.
QTEST_GUILESS_MAIN(tst_SystemBrewProcessRunner)
#include "tst_SystemBrewProcessRunner.moc"
