/*
 * Runs ProcessHandle against real child processes, each a `sleep` that ends only when signalled.
 * One test reaps the child through its handle, once blocking and once polling; another reaps it
 * behind the handle's back. Both then require that the handle refuses to signal a number it no
 * longer owns.
 */
#include "support/ProcessHandle.h"

#include "ChildProcesses.h"

#include <QtTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace tarnova;
using namespace tarnova::test;

namespace {

// A child that waits for a signal. Spawned rather than forked: a signal
// between fork and exec would reach this test's own handlers.
pid_t startSleepingChild()
{
    pid_t pid = -1;
    char sleep[] = "sleep";
    char seconds[] = "1000";
    char* arguments[] = {sleep, seconds, nullptr};
    // posix_spawnp returns an error number instead of setting errno, so anything but 0 becomes -1,
    // which callers reject with `pid > 0`.
    return ::posix_spawnp(&pid, "sleep", nullptr, nullptr, arguments, environ) == 0 ? pid : -1;
}

} // namespace

class tst_ProcessHandle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void childIsSignalledUntilReaped_data();
    void childIsSignalledUntilReaped();
    void childReapedElsewhere();
    void numbersThatNameNoProcess();
};

void tst_ProcessHandle::childIsSignalledUntilReaped_data()
{
    QTest::addColumn<bool>("blocking");
    QTest::newRow("waiting for the end") << true;
    QTest::newRow("looking whether it ended") << false;
}

void tst_ProcessHandle::childIsSignalledUntilReaped()
{
    QFETCH(bool, blocking);
    ProcessSweeper sweeper;
    const pid_t pid = startSleepingChild();
    QVERIFY(pid > 0);
    sweeper.add(pid);
    const std::shared_ptr<ProcessHandle> child = ProcessHandle::ofChild(pid);
    QVERIFY(child);
    QCOMPARE(child->pid(), qint64(pid));
    QVERIFY(!child->hasEnded());

    if (!blocking)
        QCOMPARE(child->reapIfEnded(), std::nullopt);
    QVERIFY(child->signal(SIGTERM));
    // QTRY_VERIFY evaluates its expression again after it succeeds. Testing `status` first keeps a
    // second reap, which yields -1, from overwriting the real status.
    std::optional<int> status;
    if (blocking)
        status = child->waitForExit();
    else
        QTRY_VERIFY(status || (status = child->reapIfEnded()));
    QVERIFY(status && WIFSIGNALED(*status));
    QCOMPARE(WTERMSIG(*status), SIGTERM);
    // The number is free now and may soon be another process's.
    QVERIFY(child->hasEnded());
    QVERIFY(!child->signal(SIGKILL));
    QCOMPARE(child->reapIfEnded(), -1);
}

void tst_ProcessHandle::childReapedElsewhere()
{
    ProcessSweeper sweeper;
    const pid_t pid = startSleepingChild();
    QVERIFY(pid > 0);
    sweeper.add(pid);
    const std::shared_ptr<ProcessHandle> child = ProcessHandle::open(pid);
    QVERIFY(child);
    ::kill(pid, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // Without an exit descriptor the handle may not have noticed the end yet; waitForExit then has
    // to find out.
    QVERIFY(child->hasEnded() || child->exitDescriptor() < 0);
    // The waitpid above took the status, so there is none to return.
    QCOMPARE(child->waitForExit(), std::nullopt);
    QVERIFY(child->hasEnded());
    QVERIFY(!child->signal(SIGKILL));
}

void tst_ProcessHandle::numbersThatNameNoProcess()
{
    QVERIFY(!ProcessHandle::open(0));
    QVERIFY(!ProcessHandle::open(-1));
    // 2^40 cut to a 32-bit pid_t would be 0, which kill() takes as the caller's own process group.
    QVERIFY(!ProcessHandle::open(qint64(1) << 40));
    QVERIFY(!ProcessHandle::ofChild(0));
}

QTEST_GUILESS_MAIN(tst_ProcessHandle)
#include "tst_ProcessHandle.moc"
