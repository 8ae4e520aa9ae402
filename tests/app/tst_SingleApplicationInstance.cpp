// One running copy per user: which folder holds the lock and the socket,
// the first and a later copy on one folder, a copy that goes away while a
// later one asks it, what a crashed copy leaves, and the runs a copy left
// under way as it quit.

#include "app/SingleApplicationInstance.h"

#include "support/ChildOutputHandOff.h"

#include "HeldFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Nobody's: a user id no account here uses.
constexpr uid_t somebodyElse = 65534;

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// A socket file with nobody listening, as a copy that crashed leaves it.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && S_ISSOCK(modeOf(path));
}

// The running copy as the test plays it, with plain sockets so that it can
// go on from any thread: its lock, and a socket that takes one request and
// answers nothing.
class StandInCopy {
public:
    explicit StandInCopy(const QString& folder)
        : lock_(folder + u'/' + SingleApplicationInstance::lockFileName),
          socketPath_(QFile::encodeName(folder + u'/' + SingleApplicationInstance::socketFileName))
    {
    }
    ~StandInCopy() { quit(); }
    StandInCopy(const StandInCopy&) = delete;
    StandInCopy& operator=(const StandInCopy&) = delete;

    bool lock() { return lock_.tryLock(); }
    bool listen()
    {
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath_.constData(), size_t(socketPath_.size()) + 1);
        return ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(listening_, 4) == 0;
    }
    // The first line of the next connection; empty when none comes in time.
    QByteArray takeRequest()
    {
        pollfd waiting{listening_, POLLIN, 0};
        if (::poll(&waiting, 1, 30000) != 1)
            return {};
        connection_ = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        QByteArray line;
        char byte = 0;
        while (!line.endsWith('\n') && ::read(connection_, &byte, 1) == 1)
            line.append(byte);
        return line;
    }
    // Closes its socket, as quitting does, then lets go of the lock.
    void quit()
    {
        for (int* fd : {&connection_, &listening_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        ::unlink(socketPath_.constData());
        lock_.release();
    }

private:
    HeldFileLock lock_;
    QByteArray socketPath_;
    int listening_ = -1;
    int connection_ = -1;
};

// A folder whose socket path is longer than a socket address holds.
QString longFolderIn(const QTemporaryDir& root)
{
    const QString folder = root.filePath(QString(60, u'a') + u'/' + QString(60, u'b'));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

class tst_SingleApplicationInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderIsPrivateToTheUser_data();
    void folderIsPrivateToTheUser();
    void aLaterCopyBringsTheFirstForward_data();
    void aLaterCopyBringsTheFirstForward();
    void aCopyGoingAwayLeavesTheLaterStartRunning_data();
    void aCopyGoingAwayLeavesTheLaterStartRunning();
    void aCopyThatCannotBeReachedSaysSoAtOnce();
    void aCrashedCopyStopsNoStart();
    void runsLeftByAnEarlierCopyGoFirst();
    void somethingElseAtTheSocketPathIsLeftAlone();
    void withoutAFolderThereIsNoGuard();
};

void tst_SingleApplicationInstance::folderIsPrivateToTheUser_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("expected");
    // "runtime": the runtime folder as the session gives it; "fallback": the
    // folder made under the caches; empty: none.
    QTest::newRow("private runtime folder") << "private" << "runtime";
    QTest::newRow("no runtime folder") << "unset" << "fallback";
    QTest::newRow("runtime folder others may enter") << "open" << "fallback";
    QTest::newRow("runtime folder of somebody else") << "foreign" << "fallback";
    QTest::newRow("runtime folder through a link") << "link" << "fallback";
    QTest::newRow("runtime folder missing") << "missing" << "fallback";
    QTest::newRow("relative runtime folder") << "relative" << "fallback";
    QTest::newRow("fallback open to others, ours") << "fallback open" << "fallback";
    QTest::newRow("fallback of somebody else") << "fallback foreign" << "";
    QTest::newRow("fallback is a file") << "fallback file" << "";
}

void tst_SingleApplicationInstance::folderIsPrivateToTheUser()
{
    QFETCH(QString, runtime);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString runtimeFolder = root.filePath(QStringLiteral("runtime"));
    const QString caches = root.filePath(QStringLiteral("cache"));
    const QString fallback = caches + QStringLiteral("/Tarnova");
    QVERIFY(QDir().mkpath(runtimeFolder));
    QVERIFY(QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString given = runtimeFolder;
    if (runtime == u"unset") {
        given.clear();
    } else if (runtime == u"open") {
        QVERIFY(::chmod(QFile::encodeName(runtimeFolder).constData(), 0755) == 0);
    } else if (runtime == u"foreign") {
        QVERIFY(::chown(QFile::encodeName(runtimeFolder).constData(), somebodyElse, somebodyElse) == 0);
    } else if (runtime == u"link") {
        given = root.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(runtimeFolder, given));
    } else if (runtime == u"missing") {
        given = root.filePath(QStringLiteral("gone"));
    } else if (runtime == u"relative") {
        given = QStringLiteral("runtime");
    } else if (runtime.startsWith(u"fallback")) {
        given.clear();
        QVERIFY(QDir().mkpath(caches));
        if (runtime == u"fallback file") {
            QFile file(fallback);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(fallback));
            QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0755) == 0);
            if (runtime == u"fallback foreign")
                QVERIFY(::chown(QFile::encodeName(fallback).constData(), somebodyElse, somebodyElse) == 0);
        }
    }

    const std::optional<QString> folder = SingleApplicationInstance::privateFolder(given, caches);
    if (expected.isEmpty()) {
        QCOMPARE(folder, std::nullopt);
        return;
    }
    QCOMPARE(folder, std::optional(expected == u"runtime" ? runtimeFolder : fallback));
    QVERIFY(QFileInfo(*folder).isDir());
    QCOMPARE(modeOf(*folder) & 0777, mode_t(0700));
}

void tst_SingleApplicationInstance::aLaterCopyBringsTheFirstForward_data()
{
    QTest::addColumn<bool>("longPath");
    QTest::newRow("short socket path") << false;
    // As under a long home folder without a runtime folder.
    QTest::newRow("socket path past what an address holds") << true;
}

void tst_SingleApplicationInstance::aLaterCopyBringsTheFirstForward()
{
    QFETCH(bool, longPath);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = longPath ? longFolderIn(root) : root.path();
    QCOMPARE(QFile::encodeName(folder + u'/' + SingleApplicationInstance::socketFileName).size() > 108, longPath);
    SingleApplicationInstance first(folder);
    QCOMPARE(first.role(), SingleApplicationInstance::Role::primary);
    QVERIFY2(first.problem().isEmpty(), qPrintable(first.problem()));
    QCOMPARE(first.socketPath(), folder + u'/' + SingleApplicationInstance::socketFileName);
    QVERIFY(S_ISSOCK(modeOf(first.socketPath())));
    QSignalSpy activations(&first, &SingleApplicationInstance::activationRequested);

    // The later copy waits for an answer, which the first gives from its event loop.
    auto later = std::make_unique<SingleApplicationInstance>(folder);
    QCOMPARE(later->role(), SingleApplicationInstance::Role::secondary);
    QFuture<SingleApplicationInstance::Handover> answered
        = QtConcurrent::run([&later] { return later->bringRunningCopyForward(); });
    QTRY_COMPARE(activations.size(), 1);
    QTRY_VERIFY(answered.isFinished());
    QVERIFY2(answered.result() == SingleApplicationInstance::Handover::broughtForward, qPrintable(later->problem()));
    later.reset();
    // A later copy going away takes nothing of the first's with it.
    QVERIFY(S_ISSOCK(modeOf(first.socketPath())));
}

void tst_SingleApplicationInstance::aCopyGoingAwayLeavesTheLaterStartRunning_data()
{
    QTest::addColumn<QString>("runningCopy");
    QTest::addColumn<bool>("takesOver");
    // The running copy is played by the test: its lock and its socket.
    // It quits after the request came, closing the connection unanswered.
    QTest::newRow("closes unanswered") << "closes" << true;
    // It has closed its socket already and is about to free the lock.
    QTest::newRow("no longer listens") << "gone" << true;
    // It is alive but does not answer (stopped, or busy).
    QTest::newRow("never answers") << "silent" << false;
}

void tst_SingleApplicationInstance::aCopyGoingAwayLeavesTheLaterStartRunning()
{
    QFETCH(QString, runningCopy);
    QFETCH(bool, takesOver);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StandInCopy copy(folder.path());
    QVERIFY(copy.lock());
    if (runningCopy != u"gone")
        QVERIFY(copy.listen());

    auto later = std::make_unique<SingleApplicationInstance>(folder.path());
    QCOMPARE(later->role(), SingleApplicationInstance::Role::secondary);
    // The stand-in goes on beside the later start, which blocks this thread
    // as it blocks the program before its event loop runs.
    QByteArray request;
    std::thread standIn([&copy, &request, runningCopy] {
        if (runningCopy != u"gone")
            request = copy.takeRequest();
        if (runningCopy != u"silent")
            copy.quit();
    });
    // Long enough never to run out while the stand-in quits.
    const SingleApplicationInstance::Handover handover = later->bringRunningCopyForward(takesOver ? 60000 : 500);
    standIn.join();
    if (runningCopy != u"gone")
        QCOMPARE(request, SingleApplicationInstance::activateRequest);
    if (!takesOver) {
        QCOMPARE(handover, SingleApplicationInstance::Handover::failed);
        QVERIFY(later->problem().contains(folder.path()));
        QCOMPARE(later->role(), SingleApplicationInstance::Role::secondary);
        return;
    }
    QVERIFY2(handover == SingleApplicationInstance::Handover::tookOver, qPrintable(later->problem()));
    QCOMPARE(later->role(), SingleApplicationInstance::Role::primary);
    QVERIFY2(later->problem().isEmpty(), qPrintable(later->problem()));
    // It is the running copy now: a start after it finds it.
    QSignalSpy activations(later.get(), &SingleApplicationInstance::activationRequested);
    SingleApplicationInstance next(folder.path());
    QCOMPARE(next.role(), SingleApplicationInstance::Role::secondary);
    QFuture<SingleApplicationInstance::Handover> forward
        = QtConcurrent::run([&next] { return next.bringRunningCopyForward(); });
    QTRY_COMPARE(activations.size(), 1);
    QTRY_VERIFY(forward.isFinished());
    QCOMPARE(forward.result(), SingleApplicationInstance::Handover::broughtForward);
}

void tst_SingleApplicationInstance::aCopyThatCannotBeReachedSaysSoAtOnce()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SingleApplicationInstance::socketFileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SingleApplicationInstance first(folder.path());
    QCOMPARE(first.role(), SingleApplicationInstance::Role::primary);
    QVERIFY(!first.problem().isEmpty());

    // The reason the first recorded, rather than a wait for an answer that
    // cannot come.
    SingleApplicationInstance later(folder.path());
    QCOMPARE(later.role(), SingleApplicationInstance::Role::secondary);
    QCOMPARE(later.bringRunningCopyForward(), SingleApplicationInstance::Handover::failed);
    QVERIFY2(later.problem().contains(first.problem()), qPrintable(later.problem()));
}

void tst_SingleApplicationInstance::aCrashedCopyStopsNoStart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString socket = folder.filePath(SingleApplicationInstance::socketFileName);
    // The lock file stays behind too; only a live holder's lock counts.
    QFile lock(folder.filePath(SingleApplicationInstance::lockFileName));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(leaveStaleSocket(socket));

    {
        SingleApplicationInstance next(folder.path());
        QCOMPARE(next.role(), SingleApplicationInstance::Role::primary);
        QVERIFY2(next.problem().isEmpty(), qPrintable(next.problem()));
        SingleApplicationInstance later(folder.path());
        QCOMPARE(later.role(), SingleApplicationInstance::Role::secondary);
    }
    // Its own socket goes when it ends; the lock is free again.
    QVERIFY(!QFileInfo::exists(socket));
    SingleApplicationInstance again(folder.path());
    QCOMPARE(again.role(), SingleApplicationInstance::Role::primary);
}

void tst_SingleApplicationInstance::runsLeftByAnEarlierCopyGoFirst()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString runsLock = folder.filePath(SingleApplicationInstance::runsLockFileName);
    {
        SingleApplicationInstance alone(folder.path());
        QCOMPARE(alone.role(), SingleApplicationInstance::Role::primary);
        QVERIFY(alone.earlierRunsEnded().isFinished());
    }

    // The copy before quit during a run, which its helper holds on to.
    int run[2];
    QCOMPARE(::pipe2(run, O_CLOEXEC), 0);
    std::optional<pid_t> helper;
    {
        SingleApplicationInstance quitting(folder.path());
        QVERIFY(quitting.earlierRunsEnded().isFinished());
        registerChildOutput(run[0]);
        helper = keepChildrenRunningAfterExit();
        QVERIFY(helper);
        unregisterChildOutput(run[0]);
        ::close(run[0]);
    }
    HeldFileLock probe(runsLock);
    QVERIFY(!probe.tryLock());

    // The next copy is the running copy at once, but its runs wait.
    SingleApplicationInstance next(folder.path());
    QCOMPARE(next.role(), SingleApplicationInstance::Role::primary);
    const QFuture<void> ended = next.earlierRunsEnded();
    QVERIFY(!ended.isFinished());
    ::close(run[1]);
    int status = -1;
    QCOMPARE(::waitpid(*helper, &status, 0), *helper);
    QTRY_VERIFY(ended.isFinished());
    // It holds the lock now, for runs of its own.
    QVERIFY(!probe.tryLock());
}

void tst_SingleApplicationInstance::somethingElseAtTheSocketPathIsLeftAlone()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SingleApplicationInstance::socketFileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("someone's notes\n") > 0);
    file.close();

    {
        SingleApplicationInstance first(folder.path());
        QCOMPARE(first.role(), SingleApplicationInstance::Role::primary);
        QVERIFY(first.problem().contains(path));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("someone's notes\n"));
}

void tst_SingleApplicationInstance::withoutAFolderThereIsNoGuard()
{
    SingleApplicationInstance instance(std::nullopt);
    QCOMPARE(instance.role(), SingleApplicationInstance::Role::unguarded);
    QVERIFY(!instance.problem().isEmpty());
}

QTEST_GUILESS_MAIN(tst_SingleApplicationInstance)
#include "tst_SingleApplicationInstance.moc"
