/*
 * Checks that a cask operation and a maintenance command never run brew at the same time,
 * whichever comes first. Both coroutines run the same script, which logs its start and end, and a
 * named pipe holds the first run in between. The second is then started and must show up as a
 * waiter on the shared turn. Once the pipe is released, the log must hold two whole runs, one
 * after the other.
 */
#include "maintenance/SystemMaintenanceProbe.h"

#include "homebrew/SystemHomebrewCommandExecutor.h"

#include "FakeBrew.h"
#include "FifoGate.h"
#include "FileTree.h"

#include <QProcessEnvironment>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// One brew for both sides: each run logs its start and end; a run whose
// subcommand has a gate waits at it in between.
const QByteArray loggingBrew = "echo \"$1 start\" >> \"$FAKE_BREW_DIR/log\"\n"
                               "if [ -p \"$FAKE_BREW_DIR/gate-$1\" ]; then read go < \"$FAKE_BREW_DIR/gate-$1\"; fi\n"
                               "echo \"$1 end\" >> \"$FAKE_BREW_DIR/log\"\n";

// The flags are written by the coroutine below, so the struct has to outlive it.
struct CaskRun {
    bool started = false;
    bool done = false;
};

// Runs up to its first wait as soon as it is called and goes on from the event loop, so the caller
// may drop the returned task. The path is taken by value because it must last across the wait.
QCoro::Task<> install(HomebrewCommandExecuting& executor, QString brew, CaskRun& run)
{
    HomebrewCommandRequest request{
        QStringLiteral("keka"), brew, {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("keka")},
        {{QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"))}}};
    auto running = executor.execute(request, [&run] { run.started = true; }, {});
    co_await running;
    run.done = true;
}

struct MaintenanceRun {
    bool done = false;
    std::optional<BrewProbeResult> result;
};

QCoro::Task<> cleanup(MaintenanceProbing& probe, QString brew, MaintenanceRun& run)
{
    auto running = probe.run(brew, {QStringLiteral("cleanup")}, std::nullopt);
    run.result = co_await running;
    run.done = true;
}

QStringList logOf(const FakeBrewBuilder& fake)
{
    return QString::fromUtf8(readFile(fake.filePath(QStringLiteral("log")))).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The probe and the executor are built with their defaults, so these runs
// meet on the one process-wide turn, as they do in the application.
class tst_MaintenanceGlobalTurn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterRunWaitsForTheFirst_data();
    void laterRunWaitsForTheFirst();
};

void tst_MaintenanceGlobalTurn::laterRunWaitsForTheFirst_data()
{
    QTest::addColumn<bool>("maintenanceFirst");
    QTest::newRow("maintenance waits for a cask operation") << false;
    QTest::newRow("a cask operation waits for maintenance") << true;
}

void tst_MaintenanceGlobalTurn::laterRunWaitsForTheFirst()
{
    QFETCH(bool, maintenanceFirst);
    const QString first = maintenanceFirst ? QStringLiteral("cleanup") : QStringLiteral("install");
    const QString second = maintenanceFirst ? QStringLiteral("install") : QStringLiteral("cleanup");
    FakeBrewBuilder fake;
    const QString brew = fake.writeBrew(loggingBrew);
    // The pipe has to exist before the first run: the script looks for it once and runs straight
    // through without it.
    FifoGate gate(fake.filePath(QStringLiteral("gate-") + first));
    SystemHomebrewCommandExecutor executor;
    SystemMaintenanceProbe probe;

    CaskRun caskRun;
    MaintenanceRun maintenanceRun;
    const auto start = [&](bool maintenance) {
        if (maintenance)
            cleanup(probe, brew, maintenanceRun);
        else
            install(executor, brew, caskRun);
    };
    start(maintenanceFirst);
    // Waits until the first script is under way, so the turn is taken before the second run asks
    // for it.
    QTRY_COMPARE(logOf(fake), QStringList{first + QStringLiteral(" start")});

    start(!maintenanceFirst);
    QCOMPARE(HomebrewGlobalTurn::shared().waiterCount(), 1);
    // A cask run tells when it starts; a maintenance run tells only its end.
    QVERIFY(maintenanceFirst ? !caskRun.started : !maintenanceRun.done);

    gate.release();
    QTRY_VERIFY(caskRun.done && maintenanceRun.done);
    // Exit code 0, no output and no timeout: having waited leaves no trace in the result.
    QCOMPARE(maintenanceRun.result, (BrewProbeResult{0, QString(), false}));
    QCOMPARE(logOf(fake), (QStringList{first + QStringLiteral(" start"), first + QStringLiteral(" end"),
                                       second + QStringLiteral(" start"), second + QStringLiteral(" end")}));
    QVERIFY(!HomebrewGlobalTurn::shared().isBusy());
}

QTEST_GUILESS_MAIN(tst_MaintenanceGlobalTurn)
#include "tst_MaintenanceGlobalTurn.moc"
