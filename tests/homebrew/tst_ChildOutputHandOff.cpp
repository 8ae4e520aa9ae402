// A `brew` run outliving the program that started it: a program (this test
// run again in a mode of its own) starts a fake `brew` through the live
// runner and ends while the run is under way, as Tarnova does when the user
// quits during an operation.

#include "support/ChildOutputHandOff.h"
#include "homebrew/SystemBrewProcessRunner.h"

#include "FakeBrew.h"
#include "FifoGate.h"
#include "PipeOnlyRunner.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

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

QCoro::Task<> runUntilStarted(SystemBrewProcessRunner& runner, QString brew, bool handOff)
{
    BrewProcessRunning::OutputHandler onOutput = [handOff](const QString& chunk) {
        if (!chunk.contains(QStringLiteral("started")))
            return;
        if (handOff)
            keepChildrenRunningAfterExit();
        // The program ends here, as Tarnova does once the user chose to quit.
        ::_exit(0);
    };
    QCoro::Task<BrewProcessResult> run = runner.run(brew, {QStringLiteral("install")}, {}, {}, std::move(onOutput));
    co_await run;
}

// The program that starts the run and ends: brew path, "terminal" or
// "pipe", "hand-off" or "none".
int runAndEnd(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    SystemBrewProcessRunner terminalRunner;
    PipeOnlyRunner pipeRunner;
    SystemBrewProcessRunner& runner = arguments.at(3) == u"pipe" ? pipeRunner : terminalRunner;
    runUntilStarted(runner, arguments.at(2), arguments.at(4) == u"hand-off");
    return QCoreApplication::exec();
}

} // namespace

class tst_ChildOutputHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runOutlivesTheProgram_data();
    void runOutlivesTheProgram();
    void nothingToHandOff();
    void eachRunIsHandedOffOnce();
};

void tst_ChildOutputHandOff::runOutlivesTheProgram_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("handOff");

    QTest::newRow("terminal, handed off") << "terminal" << true;
    QTest::newRow("pipe, handed off") << "pipe" << true;
    // Without the hand-off the run dies with the program: hung up, or its
    // next write broken.
    QTest::newRow("terminal, not handed off") << "terminal" << false;
    QTest::newRow("pipe, not handed off") << "pipe" << false;
}

void tst_ChildOutputHandOff::runOutlivesTheProgram()
{
    QFETCH(QString, output);
    QFETCH(bool, handOff);

    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew(fakeBrew);
    FifoGate gate(fake.filePath(QStringLiteral("gate")));

    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(endMode), brew, output, handOff ? QStringLiteral("hand-off") : QStringLiteral("none")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);

    // The program is gone; now the run writes its output.
    gate.release();
    if (handOff) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fake.filePath(QStringLiteral("finished"))), 20000);
        QVERIFY(!QFileInfo::exists(fake.filePath(QStringLiteral("ended-early"))));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fake.filePath(QStringLiteral("ended-early"))), 20000);
        QVERIFY(!QFileInfo::exists(fake.filePath(QStringLiteral("finished"))));
    }
}

void tst_ChildOutputHandOff::nothingToHandOff()
{
    QCOMPARE(keepChildrenRunningAfterExit(), std::nullopt);
}

void tst_ChildOutputHandOff::eachRunIsHandedOffOnce()
{
    // The program hands off when its event loop ends, and the tool runs
    // that start after that hand off again as the application object goes.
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
