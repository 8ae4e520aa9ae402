// One running copy per user: which folder holds the lock and the socket,
// the first and a later copy on one folder, and what a crashed copy leaves.

#include "app/SingleApplicationInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarnova;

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

} // namespace

class tst_SingleApplicationInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderIsPrivateToTheUser_data();
    void folderIsPrivateToTheUser();
    void aLaterCopyBringsTheFirstForward();
    void aCrashedCopyStopsNoStart();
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

void tst_SingleApplicationInstance::aLaterCopyBringsTheFirstForward()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SingleApplicationInstance first(folder.path());
    QCOMPARE(first.role(), SingleApplicationInstance::Role::primary);
    QVERIFY2(first.problem().isEmpty(), qPrintable(first.problem()));
    QVERIFY(S_ISSOCK(modeOf(first.socketPath())));
    QSignalSpy activations(&first, &SingleApplicationInstance::activationRequested);

    // The later copy waits for an answer, which the first gives from its event loop.
    auto later = std::make_unique<SingleApplicationInstance>(folder.path());
    QCOMPARE(later->role(), SingleApplicationInstance::Role::secondary);
    QFuture<bool> answered = QtConcurrent::run([&later] { return later->bringRunningCopyForward(); });
    QTRY_COMPARE(activations.size(), 1);
    QTRY_VERIFY(answered.isFinished());
    QVERIFY2(answered.result(), qPrintable(later->problem()));
    later.reset();
    // A later copy going away takes nothing of the first's with it.
    QVERIFY(S_ISSOCK(modeOf(first.socketPath())));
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
