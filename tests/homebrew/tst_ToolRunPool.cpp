/*
 * Checks that external tools which hang hold up only the pool kept for tool runs. The one test
 * starts scans and version probes whose scripts block on a named pipe and waits until they fill
 * that pool. While they hang it writes and removes an askpass script, then starts and cancels a
 * brew run. Only then does it let the scripts go and wait for the scans and probes to end.
 */
#include "homebrew/AskpassScript.h"
#include "homebrew/SystemHomebrewCommandExecutor.h"
#include "installed/HomebrewInstallationScanner.h"
#include "installed/ToolRunner.h"

#include "ChildProcesses.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "TaskWaiting.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Counts finished lines only, by their newlines. A file that cannot be opened counts as 0, so a
// test may poll before the first script has created it.
qsizetype lineCount(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

// Counts that the scan ended, whatever it found. The counter is held by reference, so it must
// outlive the coroutine.
QCoro::Task<> countWhenDone(QCoro::Task<InstallationSnapshot> scan, int& done)
{
    co_await scan;
    ++done;
}

QCoro::Task<> countWhenDone(QCoro::Task<std::optional<QString>> probe, int& done)
{
    co_await probe;
    ++done;
}

// The result stays empty until the run ends, which lets the test poll it. The request is owned by
// the coroutine, but the executor and the result must outlive it.
QCoro::Task<> runToEnd(SystemHomebrewCommandExecutor& executor, HomebrewCommandRequest request,
                       std::optional<BrewProcessResult>& result)
{
    auto running = executor.execute(std::move(request), {}, {});
    result = co_await running;
}

} // namespace

class tst_ToolRunPool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hungToolsHoldBackNoOtherWork();
};

void tst_ToolRunPool::initTestCase()
{
    adoptOrphanedDescendants();
}

void tst_ToolRunPool::hungToolsHoldBackNoOtherWork()
{
    // Receipt queries and version probes that hang, more of them than both
    // pools have threads: had they shared Qt's pool, it would be full.
    FakeBrewBuilder fake;
    FifoGate gate(fake.filePath(QStringLiteral("gate")));
    // The line is written before the read blocks, so each line in the file stands for a script
    // that has started and now hangs.
    const QByteArray hang = "echo \"$$\" >> \"$FAKE_BREW_DIR/hung\"\nread go < \"$FAKE_BREW_DIR/gate\"\n";
    const QString pkgutil = fake.writeScript(QStringLiteral("pkgutil"), hang);
    const QString slowBrew = fake.writeScript(QStringLiteral("slow-brew"), hang);
    // With 8 threads in Qt's pool, 8 scans and 8 probes start, which makes 16 tool runs.
    const int each = QThreadPool::globalInstance()->maxThreadCount();
    HomebrewInstallationScanner scanner(PackageReceiptResolver(pkgutil), {.toolSearchDirectories = QStringList()});
    const InstalledSoftwareScanRequest request{
        {}, std::nullopt, {}, {}, {{QStringLiteral("suite"), QStringLiteral("Suite"), {QStringLiteral("com.example.suite")}, {}}}};
    int done = 0;
    for (int i = 0; i < each; ++i) {
        countWhenDone(scanner.scan(request), done);
        countWhenDone(probeBrewVersion(slowBrew), done);
    }
    const QString hung = fake.filePath(QStringLiteral("hung"));
    // Runs beyond the pool's size wait in its queue and write nothing yet: of 16 runs on a pool of
    // 12, 12 lines appear.
    QTRY_COMPARE(lineCount(hung), qsizetype(std::min(2 * each, toolRunPool()->maxThreadCount())));

    // Meanwhile a step writes its askpass script, and a run starts and is cancelled.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString script = waitForTask(writeAskpassScript(QStringLiteral("keka"), folder, QStringLiteral("/bin/true")));
    QVERIFY(QFile::exists(script));
    waitForTask(removeAskpassScript(script));

    HomebrewGlobalTurn turn;
    SystemHomebrewCommandExecutor executor(nullptr, {}, turn);
    // With exec, sleep takes the shell's place, so the signal meets one process and not a shell
    // with a child.
    const QString brew = fake.writeBrew("exec sleep 1000\n");
    std::optional<BrewProcessResult> result;
    runToEnd(executor,
             {QStringLiteral("keka"), brew, {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("keka")},
              {{QStringLiteral("PATH"), QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"))}}},
             result);
    // The run starts asynchronously, so the cancel has to wait until there is a process to signal.
    QTRY_VERIFY(executor.runningProcess(QStringLiteral("keka")));
    QVERIFY(executor.cancel(QStringLiteral("keka")));
    QTRY_VERIFY(result);
    QCOMPARE(result->terminationStatus, SIGINT);
    QCOMPARE(done, 0); // every tool still hangs

    // One release for each script, including those still queued, which start only as earlier ones
    // end.
    for (int i = 0; i < 2 * each; ++i)
        gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(done, 2 * each, 20000);
}

QTEST_GUILESS_MAIN(tst_ToolRunPool)
#include "tst_ToolRunPool.moc"
