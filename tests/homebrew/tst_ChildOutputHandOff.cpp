// A `brew` run outliving the program that started it: a program (this test
// run again in a mode of its own) starts a fake `brew` through the live
// runner and ends while the run is under way, as Tarnova does when the user
// quits during an operation. What reads the run's output from then on is a
// small helper program, or a fork of the program where the helper cannot be
// started.

#include "support/ChildOutputHandOff.h"
#include "homebrew/SystemBrewProcessRunner.h"

#include "ChildProcesses.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "HeldFileLock.h"
#include "PipeOnlyRunner.h"
#include "ResidentMemory.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const endMode = "--run-and-end";

// The fake `brew`: says it started, waits at the gate, then writes output
// that needs a reader, and notes how it ended.
const QByteArray fakeBrew = R"(trap 'echo signal > "$FAKE_BREW_DIR/ended-early"; exit 1' HUP PIPE
echo started
read go < "$FAKE_BREW_DIR/gate"
i=0
while [ $i -lt 200 ]; do echo "==> Downloading line $i"; i=$((i+1)); done
echo done > "$FAKE_BREW_DIR/finished"
)";

// What the program does at its end: hand the run to the helper program, to
// a fork of itself (no helper to be had), or not at all.
const QStringList handOffs{QStringLiteral("helper"), QStringLiteral("fork"), QStringLiteral("none")};

// Answers the signals to end by itself, as Tarnova's window does, so that
// a helper that kept this would not end on them.
void noteSignal(int) {}

QCoro::Task<> runUntilStarted(SystemBrewProcessRunner& runner, QString brew, QString handOff)
{
    BrewProcessRunning::OutputHandler onOutput = [handOff](const QString& chunk) {
        if (!chunk.contains(QStringLiteral("started")))
            return;
        if (handOff != u"none") {
            // The helper's number, for the test to look at it.
            const std::optional<pid_t> helper = keepChildrenRunningAfterExit();
            std::printf("%d\n", helper ? int(*helper) : 0);
            std::fflush(stdout);
        }
        // The program ends here, as Tarnova does once the user chose to quit.
        ::_exit(0);
    };
    QCoro::Task<BrewProcessResult> run = runner.run(brew, {QStringLiteral("install")}, {}, {}, std::move(onOutput));
    co_await run;
}

// The program that starts the run and ends: brew path, "terminal" or
// "pipe", and one of handOffs.
int runAndEnd(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.at(4) == u"helper")
        setChildOutputDrain(QStringLiteral(TARNOVA_DRAIN));
    struct sigaction noted {};
    noted.sa_handler = &noteSignal;
    sigemptyset(&noted.sa_mask);
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signalNumber, &noted, nullptr);
    SystemBrewProcessRunner terminalRunner;
    PipeOnlyRunner pipeRunner;
    SystemBrewProcessRunner& runner = arguments.at(3) == u"pipe" ? pipeRunner : terminalRunner;
    runUntilStarted(runner, arguments.at(2), arguments.at(4));
    return QCoreApplication::exec();
}

} // namespace

class tst_ChildOutputHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void runOutlivesTheProgram_data();
    void runOutlivesTheProgram();
    void helperIsSmallAndEndsOnASignal_data();
    void helperIsSmallAndEndsOnASignal();
    void heldDescriptorStaysOpenWhileRunsLast_data();
    void heldDescriptorStaysOpenWhileRunsLast();
    void nothingToHandOff();
    void eachRunIsHandedOffOnce();
};

void tst_ChildOutputHandOff::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(TARNOVA_DRAIN)).isExecutable(), TARNOVA_DRAIN);
    // The helpers outlive the programs that started them and come to this
    // process, which reaps them.
    adoptOrphanedDescendants();
}

void tst_ChildOutputHandOff::runOutlivesTheProgram_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("handOff");

    // Without the hand-off the run dies with the program: hung up, or its
    // next write broken.
    for (const char* output : {"terminal", "pipe"})
        for (const QString& handOff : handOffs)
            QTest::addRow("%s, %s", output, qPrintable(handOff)) << QString::fromLatin1(output) << handOff;
}

void tst_ChildOutputHandOff::runOutlivesTheProgram()
{
    QFETCH(QString, output);
    QFETCH(QString, handOff);

    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew(fakeBrew);
    FifoGate gate(fake.filePath(QStringLiteral("gate")));

    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(endMode), brew, output, handOff});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);

    // The program is gone; now the run writes its output.
    gate.release();
    if (handOff != u"none") {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fake.filePath(QStringLiteral("finished"))), 20000);
        QVERIFY(!QFileInfo::exists(fake.filePath(QStringLiteral("ended-early"))));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fake.filePath(QStringLiteral("ended-early"))), 20000);
        QVERIFY(!QFileInfo::exists(fake.filePath(QStringLiteral("finished"))));
    }
    // The helper ends with the run.
    const qint64 helper = program.readAllStandardOutput().trimmed().toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(processIsGone(helper), 20000);
}

void tst_ChildOutputHandOff::helperIsSmallAndEndsOnASignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_ChildOutputHandOff::helperIsSmallAndEndsOnASignal()
{
    QFETCH(int, signalNumber);

    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew(fakeBrew);
    FifoGate gate(fake.filePath(QStringLiteral("gate")));
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(endMode), brew, QStringLiteral("terminal"), QStringLiteral("helper")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    const pid_t helper = pid_t(program.readAllStandardOutput().trimmed().toLongLong());
    QVERIFY(helper > 0);
    ProcessSweeper sweeper;
    sweeper.add(helper);

    // Its own name, and none of the program's memory: the program has ended,
    // so a copy of it would now hold its pages alone.
    QFile name(QStringLiteral("/proc/%1/comm").arg(helper));
    QVERIFY(name.open(QIODevice::ReadOnly));
    QCOMPARE(name.readAll().trimmed(), QByteArray("tarnova-drain"));
    const std::optional<qint64> kilobytes = privateKilobytes(helper);
    QVERIFY(kilobytes);
    // Generous: the helper holds a few hundred kilobytes, and a build under
    // the sanitizers a few megabytes.
    QVERIFY2(*kilobytes < 16 * 1024, qPrintable(QString::number(*kilobytes)));

    QCOMPARE(::kill(helper, signalNumber), 0);
    int status = 0;
    QCOMPARE(::waitpid(helper, &status, 0), helper);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signalNumber);
    // With its reader gone the run is hung up.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fake.filePath(QStringLiteral("ended-early"))), 20000);
}

void tst_ChildOutputHandOff::heldDescriptorStaysOpenWhileRunsLast_data()
{
    QTest::addColumn<QString>("drain");
    QTest::newRow("helper") << QStringLiteral(TARNOVA_DRAIN);
    QTest::newRow("fork") << QString();
}

void tst_ChildOutputHandOff::heldDescriptorStaysOpenWhileRunsLast()
{
    QFETCH(QString, drain);
    setChildOutputDrain(drain);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("runs.lock"));
    int lock = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX), 0);
    int run[2];
    QCOMPARE(::pipe2(run, O_CLOEXEC), 0);
    registerChildOutput(run[0]);
    registerHeldDescriptor(lock);

    const std::optional<pid_t> helper = keepChildrenRunningAfterExit();
    QVERIFY(helper);
    // This process lets go of both, as it does by ending.
    unregisterHeldDescriptor(lock);
    unregisterChildOutput(run[0]);
    ::close(lock);
    ::close(run[0]);
    QVERIFY(!fileLockIsFree(path));

    // The run ends; the helper with it, and the lock is free.
    ::close(run[1]);
    int status = -1;
    QCOMPARE(::waitpid(*helper, &status, 0), *helper);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(fileLockIsFree(path));
}

void tst_ChildOutputHandOff::nothingToHandOff()
{
    QCOMPARE(keepChildrenRunningAfterExit(), std::nullopt);
}

void tst_ChildOutputHandOff::eachRunIsHandedOffOnce()
{
    // The program hands off when its event loop ends, and the tool runs
    // that start after that hand off again as the application object goes.
    setChildOutputDrain(QStringLiteral(TARNOVA_DRAIN));
    int first[2];
    int second[2];
    QCOMPARE(::pipe(first), 0);
    QCOMPARE(::pipe(second), 0);
    registerChildOutput(first[0]);
    const std::optional<pid_t> firstHelper = keepChildrenRunningAfterExit();
    QVERIFY(firstHelper);
    QCOMPARE(keepChildrenRunningAfterExit(), std::nullopt);
    registerChildOutput(second[0]);
    const std::optional<pid_t> secondHelper = keepChildrenRunningAfterExit();
    QVERIFY(secondHelper);

    // Each helper reads until the run's end, then ends itself.
    for (const int* ends : {first, second}) {
        unregisterChildOutput(ends[0]);
        ::close(ends[0]);
        ::close(ends[1]);
    }
    for (const pid_t helper : {*firstHelper, *secondHelper}) {
        int status = -1;
        QCOMPARE(::waitpid(helper, &status, 0), helper);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], endMode) == 0)
        return runAndEnd(argc, argv);
    QCoreApplication application(argc, argv);
    tst_ChildOutputHandOff test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ChildOutputHandOff.moc"
