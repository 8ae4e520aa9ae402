/*
 * Runs real shell scripts through the tool runner and checks what comes back: exit status, decoded
 * output, environment, and whether the processes are really gone. Most tests write a small script
 * into a temporary folder, run it with runToolSynchronously and compare the optional result, where
 * an empty optional means that the tool never started or was cut off at its time limit. Tests
 * about process lifetime have the script report its own or its child's pid, so that the process
 * can be looked up afterwards. The brew tests put a fake `brew` in front of probeBrewVersion and
 * wait for its coroutine to finish.
 */
#include "installed/ToolRunner.h"
#include "support/ProcessHandle.h"

#include "ChildProcesses.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

namespace {

// A shell script standing in for a tool; the body runs under /bin/sh.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    // The same name overwrites the earlier script, which lets every row of a table reuse one file.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\n" + body + '\n');
    // Closing flushes the text and has to come before the run: Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A fake `brew` that prints the given standard output verbatim and exits with the status.
QString writeFakeBrew(const QTemporaryDir& dir, const QByteArray& output, int status)
{
    // The bytes travel through a file and `cat` instead of being quoted into the script, so an
    // invalid byte such as 0xff or a missing final line feed reaches the reader unchanged.
    const QString outputPath = dir.filePath(QStringLiteral("version-output"));
    QFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(outputPath));
    file.write(output);
    file.close();
    // The warning on standard error comes first, so a probe that merged the two streams would take
    // it for the first line. Any first argument other than --version ends with status 64 and
    // prints no version. The path stands in single quotes, so it must not contain one itself.
    return writeScript(dir, QStringLiteral("brew"),
                       "echo 'Warning: printed on standard error' >&2\n"
                       "[ \"$1\" = --version ] || exit 64\n"
                       "cat '" + outputPath.toUtf8() + "'\n"
                       "exit " + QByteArray::number(status));
}

using Environment = QHash<QString, QString>;

} // namespace

class tst_ToolRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusAndOutput_data();
    void statusAndOutput();
    void argumentsArePassedUnchanged();
    void environment_data();
    void environment();
    void mergedEnvironmentKeepsInheritedEntries();
    void toolThatCannotStart_data();
    void toolThatCannotStart();
    void hungToolIsKilledAtTheTimeLimit();
    void readingStopsSoonAfterTheToolExits();
    void startedToolIsHandedOver();
    void toolIsOutOfTheTerminalsReach();
    void quittingEndsHungToolRuns();
    void brewVersion_data();
    void brewVersion();
    void brewVersionWithoutBrew();

private:
    // Shared by most of the tests, so scripts and pid files need names that do not clash; tests
    // that need a folder of their own create one locally.
    QTemporaryDir dir_;
};

// An empty string and an empty optional are different outcomes here: the first says that the tool
// printed nothing, the second that its output could not be decoded. The doubled backslashes leave
// the escapes for the shell's printf to decode.
void tst_ToolRunner::statusAndOutput_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("mergeStandardError");
    QTest::addColumn<int>("status");
    QTest::addColumn<std::optional<QString>>("output");

    QTest::newRow("output and status") << QByteArray("printf 'one\\ntwo\\n'; exit 3") << false << 3
                                       << std::optional<QString>(QStringLiteral("one\ntwo\n"));
    QTest::newRow("standard error discarded") << QByteArray("echo oops >&2") << false << 0
                                              << std::optional<QString>(QString());
    QTest::newRow("standard error merged") << QByteArray("echo out; echo oops >&2") << true << 0
                                           << std::optional<QString>(QStringLiteral("out\noops\n"));
    // Octal 303 251 is the byte pair C3 A9, the UTF-8 form of é.
    QTest::newRow("non-ascii text") << QByteArray("printf 'caf\\303\\251'") << false << 0
                                    << std::optional<QString>(QStringLiteral("café"));
    // The bytes FF and FE never occur in UTF-8. Only the output is lost: the result itself is
    // still there and carries exit status 1.
    QTest::newRow("invalid utf-8") << QByteArray("printf 'ok\\377\\376'; exit 1") << false << 1
                                   << std::optional<QString>();
    // The script signals its own shell. The status is then the signal's number, 15 for SIGTERM,
    // and what was printed before the end is kept.
    QTest::newRow("ended by a signal") << QByteArray("echo partial; kill -TERM $$") << false << 15
                                       << std::optional<QString>(QStringLiteral("partial\n"));
    // More than a pipe holds: the run must read while the tool still writes.
    QTest::newRow("large output") << QByteArray("head -c 300000 /dev/zero | tr '\\0' x") << false << 0
                                  << std::optional<QString>(QString(300000, QLatin1Char('x')));
}

void tst_ToolRunner::statusAndOutput()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, mergeStandardError);
    QFETCH(int, status);
    QFETCH(std::optional<QString>, output);

    const QString tool = writeScript(dir_, QStringLiteral("tool"), body);
    const std::optional<ToolRunResult> result = runToolSynchronously(tool, {}, std::nullopt, mergeStandardError);
    // On failure QVERIFY returns from the test, so the empty optional is never dereferenced below.
    QVERIFY(result);
    QCOMPARE(result->terminationStatus, status);
    QCOMPARE(result->output, output);
}

void tst_ToolRunner::argumentsArePassedUnchanged()
{
    // The brackets make each argument's borders visible, even those of an empty one. A runner that
    // went through a shell command line would split "a b", drop the empty argument and expand
    // $HOME and the star.
    const QString tool = writeScript(dir_, QStringLiteral("args"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
    const auto result = runToolSynchronously(tool, {QStringLiteral("a b"), QString(), QStringLiteral("$HOME;*")});
    QVERIFY(result);
    QCOMPARE(result->output, QStringLiteral("[a b][][$HOME;*]"));
}

// Overrides are laid over the inherited environment and do not replace it: a missing set and an
// empty set both leave "inherited|unset", and adding one variable keeps the other.
void tst_ToolRunner::environment_data()
{
    QTest::addColumn<std::optional<Environment>>("overrides");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inherited") << std::optional<Environment>() << "inherited|unset";
    QTest::newRow("no overrides given") << std::optional<Environment>(Environment{}) << "inherited|unset";
    QTest::newRow("override replaces") << std::optional<Environment>(
        Environment{{QStringLiteral("TARNOVA_PROBE_INHERITED"), QStringLiteral("replaced")}})
                                       << "replaced|unset";
    QTest::newRow("override adds") << std::optional<Environment>(
        Environment{{QStringLiteral("TARNOVA_PROBE_ADDED"), QStringLiteral("added")}})
                                   << "inherited|added";
}

void tst_ToolRunner::environment()
{
    QFETCH(std::optional<Environment>, overrides);
    QFETCH(QString, expected);

    qputenv("TARNOVA_PROBE_INHERITED", "inherited");
    qunsetenv("TARNOVA_PROBE_ADDED");
    // `${NAME-unset}` without a colon falls back only when the variable does not exist at all; one
    // set to an empty value would print nothing.
    const QString tool = writeScript(dir_, QStringLiteral("env"),
                                     "printf '%s|%s' \"$TARNOVA_PROBE_INHERITED\" \"${TARNOVA_PROBE_ADDED-unset}\"");
    const auto result = runToolSynchronously(tool, {}, overrides);
    // Cleared before the checks, because a failing check returns at once and would leave the
    // variable to later tests.
    qunsetenv("TARNOVA_PROBE_INHERITED");
    QVERIFY(result);
    QCOMPARE(result->output, expected);
}

void tst_ToolRunner::mergedEnvironmentKeepsInheritedEntries()
{
    qputenv("TARNOVA_PROBE_KEPT", "kept");
    qputenv("TARNOVA_PROBE_REPLACED", "old");
    const Environment merged = mergedProcessEnvironment(
        {{QStringLiteral("TARNOVA_PROBE_REPLACED"), QStringLiteral("new")},
         {QStringLiteral("TARNOVA_PROBE_NEW"), QStringLiteral("")}});
    qunsetenv("TARNOVA_PROBE_KEPT");
    qunsetenv("TARNOVA_PROBE_REPLACED");

    QCOMPARE(merged.value(QStringLiteral("TARNOVA_PROBE_KEPT")), QStringLiteral("kept"));
    QCOMPARE(merged.value(QStringLiteral("TARNOVA_PROBE_REPLACED")), QStringLiteral("new"));
    // value() gives an empty string for a missing key too, so only contains() shows that an entry
    // with an empty value was kept.
    QVERIFY(merged.contains(QStringLiteral("TARNOVA_PROBE_NEW")));
    QCOMPARE(merged.value(QStringLiteral("PATH")), qEnvironmentVariable("PATH"));
}

void tst_ToolRunner::toolThatCannotStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QFile::Permissions>("permissions");
    QTest::newRow("missing") << "missing-tool" << QFile::Permissions();
    QTest::newRow("not executable") << "plain-file" << QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner);
    QTest::newRow("a folder") << "folder" << QFile::Permissions();
}

void tst_ToolRunner::toolThatCannotStart()
{
    QFETCH(QString, name);
    QFETCH(QFile::Permissions, permissions);
    const QString path = dir_.filePath(name);
    // A folder normally carries execute bits, yet it cannot be run, so looking at permissions
    // alone would not catch this case.
    if (name == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (permissions) {
        // The script is valid and would exit with 0; taking the execute bit away afterwards leaves
        // that as the only reason for the failure. The "missing" row has empty permissions and so
        // creates nothing.
        writeScript(dir_, name, "exit 0");
        QFile::setPermissions(path, permissions);
    }
    QCOMPARE(runToolSynchronously(path, {}), std::nullopt);
}

void tst_ToolRunner::hungToolIsKilledAtTheTimeLimit()
{
    ProcessSweeper sweeper;
    const QString pidFile = dir_.filePath(QStringLiteral("hung.pid"));
    sweeper.addFromFile(pidFile);
    // `exec` turns the shell into `sleep` under the same pid, so the number in the file names the
    // process that hangs. Without it `sleep` would be a child, and the check below would look only
    // at the shell.
    const QString tool = writeScript(dir_, QStringLiteral("hung"),
                                     "echo $$ > '" + pidFile.toUtf8() + "'\necho partial\nexec sleep 1000");

    // The tool prints "partial" before it hangs, but running into the limit gives no result at
    // all, not a shortened one.
    QCOMPARE(runToolSynchronously(tool, {}, std::nullopt, false, {.timeLimit = 300ms}), std::nullopt);
    const qint64 pid = readProcessIdentifier(pidFile);
    // Shows that the script got far enough to write its pid before it was stopped; otherwise the
    // next check would say nothing about the tool.
    QVERIFY(pid > 0);
    QVERIFY(processIsGone(pid));
}

void tst_ToolRunner::readingStopsSoonAfterTheToolExits()
{
    // The tool is done at once; the child it leaves behind holds the pipe
    // for good. A result at all means the run did not wait for its time limit.
    ProcessSweeper sweeper;
    const QString pidFile = dir_.filePath(QStringLiteral("left-behind.pid"));
    sweeper.addFromFile(pidFile);
    // `$!` is the pid of the background `sleep`, which inherits standard output. The pipe's write
    // end therefore stays open after the script exits, and a reader waiting for end of file would
    // go on waiting.
    const QString tool = writeScript(dir_, QStringLiteral("leaves-a-child"),
                                     "sleep 1000 &\necho $! > '" + pidFile.toUtf8() + "'\necho done\nexit 3");

    const std::optional<ToolRunResult> result = runToolSynchronously(tool, {});
    QVERIFY(result);
    QCOMPARE(result->terminationStatus, 3);
    QCOMPARE(result->output, QStringLiteral("done\n"));
    // The child is still alive, so the pipe was still held when the result came; it also shows
    // that the run leaves such a child alone.
    QVERIFY(!processIsGone(readProcessIdentifier(pidFile)));
}

void tst_ToolRunner::startedToolIsHandedOver()
{
    const QString tool = writeScript(dir_, QStringLiteral("prints-its-pid"), "echo $$");
    std::shared_ptr<ProcessHandle> process;
    const std::optional<ToolRunResult> result = runToolSynchronously(
        tool, {}, std::nullopt, false, {}, [&process](const std::shared_ptr<ProcessHandle>& started) { process = started; });
    QVERIFY(result && process);
    // The script prints its own pid, so equality proves that the handle belongs to the tool itself
    // and not to some process in between.
    QCOMPARE(result->output, QString::number(process->pid()) + u'\n');
    // Reaped through the handle: no signal reaches whoever gets the number next.
    QVERIFY(process->hasEnded());
    QVERIFY(!process->signal(SIGKILL));

    // A caller with a stop of its own reaches the running tool through it.
    const QString waiting = writeScript(dir_, QStringLiteral("waits"), "exec sleep 1000");
    // The callback gets the handle while the tool runs and ends it with SIGTERM. Unlike the time
    // limit, this counts as an ordinary end: there is a result, with the signal's number as its
    // status.
    const std::optional<ToolRunResult> stopped
        = runToolSynchronously(waiting, {}, std::nullopt, false, {},
                               [](const std::shared_ptr<ProcessHandle>& started) { started->signal(SIGTERM); });
    QVERIFY(stopped);
    QCOMPARE(stopped->terminationStatus, SIGTERM);
}

void tst_ToolRunner::toolIsOutOfTheTerminalsReach()
{
    // Its own session (an interrupt typed at the program's terminal, or the
    // terminal's hang-up, goes to the program alone), and nothing to read:
    // `cat` ends at once, although the program's own input never ends.
    int input[2];
    // The write end stays open in this process and nothing is written to it, so a tool that
    // inherited this input would block on its first read.
    QCOMPARE(::pipe(input), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(input[0], STDIN_FILENO);
    // Runs on every return below, including a failed check. Standard input has to be put back
    // before savedInput is closed, as that is the only copy of the original.
    const auto restore = qScopeGuard([&] {
        ::dup2(savedInput, STDIN_FILENO);
        for (const int fd : {savedInput, input[0], input[1]})
            ::close(fd);
    });
    // Field 6 of /proc/PID/stat is the session id. `cut` counts spaces, and the second field holds
    // the command name, so the script's name must not contain a space.
    const QString tool = writeScript(dir_, QStringLiteral("session"), "echo $$\ncut -d' ' -f6 /proc/$$/stat\ncat");
    // If `cat` did wait for input, the limit would end the run without a result and the next check
    // would fail, instead of the test hanging.
    const std::optional<ToolRunResult> result
        = runToolSynchronously(tool, {}, std::nullopt, false, {.timeLimit = 10s});
    QVERIFY(result);
    QCOMPARE(result->terminationStatus, 0);
    const QStringList lines = result->output.value_or(QString()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // A session's id is the pid of the process that created it, so equal lines mean that the tool
    // leads its own session.
    QCOMPARE(lines.at(1), lines.at(0));
    QVERIFY(lines.at(0).toLongLong() != ::getsid(0));
}

void tst_ToolRunner::quittingEndsHungToolRuns()
{
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started"));
    // Opening a FIFO for writing blocks until someone opens it for reading. Given this path as its
    // first argument, the script cannot go on to `sleep` before its pid has a reader.
    QCOMPARE(::mkfifo(QFile::encodeName(started).constData(), 0600), 0);
    const QString tool = writeScript(dir, QStringLiteral("hung"), "echo $$ > \"$1\"\nexec sleep 1000");

    QProcess helper;
    helper.start(QStringLiteral(TOOL_RUN_QUIT_HELPER), {tool, started});
    const bool ended = helper.waitForFinished(30000);
    // The pid is read and handed to the sweeper before the first check, since a failing check
    // would return and skip that step. Output that is not a number turns into 0, which the check
    // on pid further down rejects.
    ProcessSweeper sweeper;
    const qint64 pid = helper.readAllStandardOutput().trimmed().toLongLong();
    sweeper.add(pid);
    QVERIFY(ended);
    // Checked before the exit code, which means something only after a normal exit.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY(pid > 0);
    QVERIFY(processIsGone(pid));
}

// The expected value is the second word of the first line that is not empty, or the whole line if
// it has no space: "Homebrew >=4.3.0 (shallow or no git repository)" gives ">=4.3.0", and "4.2.0"
// gives itself. The version is kept as text, with any prefix or git suffix.
void tst_ToolRunner::brewVersion_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<std::optional<QString>>("expected");

    // Formats real `brew --version` runs printed across releases.
    QTest::newRow("4.0 from the API") << QByteArray("Homebrew 4.0.1\nHomebrew/homebrew-core N/A\n") << 0
                                      << std::optional<QString>(QStringLiteral("4.0.1"));
    QTest::newRow("1.0 with core revision")
        << QByteArray("Homebrew 1.0.8\nHomebrew/homebrew-core (git revision 88b8; last commit 2016-10-22)\n") << 0
        << std::optional<QString>(QStringLiteral("1.0.8"));
    QTest::newRow("2.0 with cask tap") << QByteArray("Homebrew 2.0.2\n"
                                                     "Homebrew/homebrew-core (git revision 46be2; last commit 2019-02-27)\n"
                                                     "Homebrew/homebrew-cask (git revision 69db7; last commit 2019-02-27)\n")
                                       << 0 << std::optional<QString>(QStringLiteral("2.0.2"));
    QTest::newRow("3.5") << QByteArray("Homebrew 3.5.3\n"
                                       "Homebrew/homebrew-core (git revision a0f71b75170; last commit 2022-07-04)\n")
                         << 0 << std::optional<QString>(QStringLiteral("3.5.3"));
    QTest::newRow("git-describe, one line") << QByteArray("Homebrew 5.0.14-37-g3583022\n") << 0
                                            << std::optional<QString>(QStringLiteral("5.0.14-37-g3583022"));
    QTest::newRow("no git checkout") << QByteArray("Homebrew >=4.3.0 (shallow or no git repository)\n") << 0
                                     << std::optional<QString>(QStringLiteral(">=4.3.0"));
    QTest::newRow("0.9 with its revision") << QByteArray("Homebrew 0.9.9 (git revision 9a9a9; last commit 2016-05-04)\n")
                                           << 0 << std::optional<QString>(QStringLiteral("0.9.9"));
    QTest::newRow("4.6") << QByteArray("Homebrew 4.6.1\n") << 0 << std::optional<QString>(QStringLiteral("4.6.1"));
    QTest::newRow("no final line feed") << QByteArray("Homebrew 4.3.7") << 0
                                        << std::optional<QString>(QStringLiteral("4.3.7"));
    QTest::newRow("leading empty lines") << QByteArray("\n\nHomebrew 4.0.1\n") << 0
                                         << std::optional<QString>(QStringLiteral("4.0.1"));
    QTest::newRow("first line without spaces") << QByteArray("4.2.0\nmore text\n") << 0
                                               << std::optional<QString>(QStringLiteral("4.2.0"));
    // A readable version does not count when the exit status is nonzero.
    QTest::newRow("nonzero exit after a version") << QByteArray("Homebrew 4.0.1\n") << 1 << std::optional<QString>();
    QTest::newRow("nothing printed") << QByteArray() << 0 << std::optional<QString>();
    QTest::newRow("only line feeds") << QByteArray("\n\n") << 0 << std::optional<QString>();
    // Empty lines are skipped, but a line of spaces is not: it is taken as the first line and
    // gives no version, although the second line has one.
    QTest::newRow("first line only spaces") << QByteArray("   \nHomebrew 4.0.1\n") << 0 << std::optional<QString>();
    // One undecodable byte voids the whole output, even though the version stands before it.
    QTest::newRow("invalid utf-8") << QByteArray("Homebrew 4.0.1\xff\n") << 0 << std::optional<QString>();
}

void tst_ToolRunner::brewVersion()
{
    QFETCH(QByteArray, output);
    QFETCH(int, status);
    QFETCH(std::optional<QString>, expected);

    QTemporaryDir dir;
    const QString brew = writeFakeBrew(dir, output, status);
    // probeBrewVersion is a coroutine; waitFor keeps the event loop running until it has finished
    // and then returns its value.
    QCOMPARE(QCoro::waitFor(probeBrewVersion(brew)), expected);
}

void tst_ToolRunner::brewVersionWithoutBrew()
{
    // No known path and a path where nothing exists both end in an empty optional.
    QCOMPARE(QCoro::waitFor(probeBrewVersion(std::nullopt)), std::nullopt);
    QCOMPARE(QCoro::waitFor(probeBrewVersion(dir_.filePath(QStringLiteral("no-such-brew")))), std::nullopt);
}

// Creates a QCoreApplication, which supplies an event loop without needing a display.
QTEST_GUILESS_MAIN(tst_ToolRunner)
#include "tst_ToolRunner.moc"
