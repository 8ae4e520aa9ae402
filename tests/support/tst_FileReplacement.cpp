#include "support/FileReplacement.h"

#include "FileTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const killedFlag = "--write-killed";
const char* const mountedFlag = "--write-mounted";
// A child's answer: this machine cannot make the case.
constexpr int notPossibleHere = 77;

mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void link(const QString& path, const QString& target)
{
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0,
             qPrintable(path));
}

// Every file below the folder with its bytes, and every link to a file with
// its text.
QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString& file : filesBelow(folder)) {
        const QByteArray path = QFile::encodeName(folder + u'/' + file);
        char target[4096];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        contents.insert(file, length >= 0 ? "a link to " + QByteArray(target, length) : readFile(folder + u'/' + file));
    }
    return contents;
}

bool hasUnnamedFiles(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Makes this process act as on a file system without unnamed files, and end
// the moment it sets a file's permissions: what it made until then stays as
// it was made.
bool actWithoutUnnamedFilesAndDieAtAChangeOfMode()
{
#if defined(__x86_64__)
    constexpr quint32 architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr quint32 architecture = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The bit of O_TMPFILE that no other open sets; the rest is O_DIRECTORY.
    constexpr quint32 unnamedFileBit = O_TMPFILE & ~O_DIRECTORY;
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const struct sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A write cut off as a crash cuts it: the file-size limit ends the process
// at its first byte, with the umask out of the way so that the new file
// shows the mode it was made with.
int killedWriteMain(const QString& path, bool withoutUnnamedFiles)
{
    ::umask(0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const struct rlimit noBytes {0, 0};
    if (::setrlimit(RLIMIT_FSIZE, &noBytes) != 0)
        return notPossibleHere;
    if (withoutUnnamedFiles && !actWithoutUnnamedFilesAndDieAtAChangeOfMode())
        return notPossibleHere;
    replaceFile(path, "the new settings\n");
    return 0;
}

// A write over a file that is a mount point; prints how it failed.
int mountedWriteMain(const QString& path)
{
    const std::optional<FileReplacementFailure> failure = replaceFile(path, "the new settings\n");
    if (!failure)
        return 1;
    std::printf("%d %d %d", int(failure->step), failure->error, int(failure->isMountedFile()));
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(tarnova::FileReplacementFailure)

class tst_FileReplacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesWhatThePathLeadsTo_data();
    void replacesWhatThePathLeadsTo();
    void replacesTheFileThePathReaches_data();
    void replacesTheFileThePathReaches();
    void aFailureLeavesEverythingAsItWas_data();
    void aFailureLeavesEverythingAsItWas();
    void aWriteCutOffLeavesNothingForLong_data();
    void aWriteCutOffLeavesNothingForLong();
    void removesOnlyItsOwnLeftovers_data();
    void removesOnlyItsOwnLeftovers();
    void aMountedFileIsToldApart();
};

void tst_FileReplacement::replacesWhatThePathLeadsTo_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("mode");
    QTest::newRow("new file: its mode less the umask") << QString() << QStringLiteral("Brewfile") << 0644;
    QTest::newRow("file: keeps its permissions") << QStringLiteral("file") << QStringLiteral("Brewfile") << 0640;
    QTest::newRow("link: its target is replaced") << QStringLiteral("link") << QStringLiteral("setup/Brewfile") << 0640;
    QTest::newRow("link to nothing yet: its target is made")
        << QStringLiteral("dangling") << QStringLiteral("setup/Brewfile") << 0644;
}

void tst_FileReplacement::replacesWhatThePathLeadsTo()
{
    QFETCH(QString, setup);
    QFETCH(QString, written);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Brewfile"));
    const QString target = dir.filePath(QStringLiteral("setup/Brewfile"));
    QDir(dir.path()).mkpath(QStringLiteral("setup"));
    if (setup == u"file" || setup == u"link") {
        const QString file = setup == u"file" ? path : target;
        writeFile(file, "cask \"earlier\"\n# a note of the user's\n");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    if (setup == u"link" || setup == u"dangling")
        QCOMPARE(::symlink("setup/Brewfile", QFile::encodeName(path).constData()), 0);
    const mode_t mask = ::umask(022);
    const std::optional<FileReplacementFailure> failure = replaceFile(path, "cask \"firefox\"\n");
    ::umask(mask);

    QCOMPARE(failure, std::nullopt);
    QCOMPARE(readFile(dir.filePath(written)), QByteArray("cask \"firefox\"\n"));
    QCOMPARE(permissionsOf(dir.filePath(written)), mode_t(mode));
    QCOMPARE(QFileInfo(path).isSymLink(), !setup.isEmpty() && setup != u"file");
    // Nothing else is left in the folders.
    QStringList expected{written};
    if (QFileInfo(path).isSymLink())
        expected.prepend(QStringLiteral("Brewfile"));
    QCOMPARE(filesBelow(dir.path()), expected);
}

void tst_FileReplacement::replacesTheFileThePathReaches_data()
{
    // Links as "link=target", each relative to the test's folder.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("path");
    // The file the system reaches through the path, and the one its text
    // would name once tidied, which belongs to the user.
    QTest::addColumn<QString>("reached");
    QTest::addColumn<QString>("usersOwn");
    QTest::addColumn<bool>("reachedExists");

    // The settings folder is a link, and the file in it a link with "..".
    QTest::newRow("a link at the end with ..")
        << QStringList{"Tarnova=other/deep", "other/deep/defaults.cbor=../real.cbor"}
        << QStringLiteral("Tarnova/defaults.cbor") << QStringLiteral("other/real.cbor")
        << QStringLiteral("real.cbor") << true;
    QTest::newRow("a dangling link with ..")
        << QStringList{"Tarnova=other/deep", "other/deep/defaults.cbor=../real.cbor"}
        << QStringLiteral("Tarnova/defaults.cbor") << QStringLiteral("other/real.cbor")
        << QStringLiteral("real.cbor") << false;
    // Documents on another disk, the Brewfile there a link to one kept with
    // the user's dotfiles.
    QTest::newRow("a linked folder followed by sub/.. in a link")
        << QStringList{"home/Documents=../disk/Documents", "home/Brewfile=Documents/sub/../../dotfiles/Brewfile"}
        << QStringLiteral("home/Brewfile") << QStringLiteral("disk/dotfiles/Brewfile")
        << QStringLiteral("home/dotfiles/Brewfile") << true;
    QTest::newRow("a linked folder followed by sub/.. in the path")
        << QStringList{"Tarnova=other/deep"} << QStringLiteral("Tarnova/sub/../../real.cbor")
        << QStringLiteral("other/real.cbor") << QStringLiteral("real.cbor") << true;
}

void tst_FileReplacement::replacesTheFileThePathReaches()
{
    QFETCH(QStringList, links);
    QFETCH(QString, path);
    QFETCH(QString, reached);
    QFETCH(QString, usersOwn);
    QFETCH(bool, reachedExists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("other/deep/sub")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("disk/Documents/sub")));
    for (const QString& made : std::as_const(links))
        link(dir.filePath(made.section(u'=', 0, 0)), made.section(u'=', 1));
    const QString own = QDir::cleanPath(dir.filePath(usersOwn));
    writeFile(own, "the user's own file\n");
    if (reachedExists) {
        writeFile(dir.filePath(reached), "the old settings\n");
        QVERIFY(QFile::setPermissions(dir.filePath(reached), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QMap<QString, QByteArray> expected = contentsBelow(dir.path());
    expected.insert(reached, "the new settings\n");

    const mode_t mask = ::umask(022);
    const std::optional<FileReplacementFailure> failure = replaceFile(dir.filePath(path), "the new settings\n");
    ::umask(mask);

    QCOMPARE(failure, std::nullopt);
    QCOMPARE(readFile(own), QByteArray("the user's own file\n"));
    QCOMPARE(contentsBelow(dir.path()), expected);
    QCOMPARE(permissionsOf(dir.filePath(reached)), mode_t(reachedExists ? 0600 : 0644));
    for (const QString& made : std::as_const(links))
        QVERIFY(QFileInfo(dir.filePath(made.section(u'=', 0, 0))).isSymLink());
}

void tst_FileReplacement::aFailureLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FileReplacementFailure>("failure");
    using Step = FileReplacementFailure::Step;
    // The folder is the one that stopped the write, relative to the test's.
    QTest::newRow("folder is a file") << QStringLiteral("notes.txt/Brewfile")
                                      << FileReplacementFailure{Step::create, ENOTDIR, QStringLiteral("notes.txt")};
    QTest::newRow("folder missing") << QStringLiteral("gone/Brewfile")
                                    << FileReplacementFailure{Step::create, ENOENT, QStringLiteral("gone")};
    QTest::newRow("a folder in the way") << QStringLiteral("folder")
                                         << FileReplacementFailure{Step::rename, EISDIR, QString()};
    QTest::newRow("a link to a folder") << QStringLiteral("linked")
                                        << FileReplacementFailure{Step::rename, EISDIR, QString()};
    QTest::newRow("links in a loop") << QStringLiteral("loop")
                                     << FileReplacementFailure{Step::create, ELOOP, QString()};
    QTest::newRow("a link into a missing folder")
        << QStringLiteral("astray") << FileReplacementFailure{Step::create, ENOENT, QStringLiteral("folder/gone")};
}

void tst_FileReplacement::aFailureLeavesEverythingAsItWas()
{
    QFETCH(QString, path);
    QFETCH(FileReplacementFailure, failure);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "kept\n");
    writeFile(dir.filePath(QStringLiteral("folder/inside")), "kept too\n");
    link(dir.filePath(QStringLiteral("loop")), QStringLiteral("loop"));
    link(dir.filePath(QStringLiteral("linked")), QStringLiteral("folder"));
    link(dir.filePath(QStringLiteral("astray")), QStringLiteral("folder/gone/Brewfile"));
    const QStringList before = filesBelow(dir.path());

    failure.folder = failure.folder.isEmpty() ? dir.path() : dir.filePath(failure.folder);
    QCOMPARE(replaceFile(dir.filePath(path), "cask \"firefox\"\n"), failure);
    QCOMPARE(filesBelow(dir.path()), before);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("kept\n"));
}

void tst_FileReplacement::aWriteCutOffLeavesNothingForLong_data()
{
    QTest::addColumn<bool>("withoutUnnamedFiles");
    QTest::newRow("a file system with unnamed files") << false;
    QTest::newRow("a file system without") << true;
}

void tst_FileReplacement::aWriteCutOffLeavesNothingForLong()
{
    QFETCH(bool, withoutUnnamedFiles);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    writeFile(path, "the old settings\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (!withoutUnnamedFiles && !hasUnnamedFiles(dir.path()))
        QSKIP("this file system has no unnamed files");

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(killedFlag), path, withoutUnnamedFiles ? QStringLiteral("named") : QString()});
    QVERIFY(child.waitForFinished(60000));
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == notPossibleHere)
        QSKIP("this machine cannot cut a write off here");
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardError().constData());

    QStringList left = filesBelow(dir.path());
    left.removeOne(QStringLiteral("defaults.cbor"));
    if (withoutUnnamedFiles) {
        // The new file was made with the old one's permissions, not wider
        // for a moment, though the umask would have let it be.
        QCOMPARE(left.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.defaults\\.cbor\\.[0-9a-z]{1,13}\\.new$"))
                     .match(left.constFirst())
                     .hasMatch(),
                 qPrintable(left.constFirst()));
        QCOMPARE(permissionsOf(dir.filePath(left.constFirst())), mode_t(0600));
    } else {
        QCOMPARE(left, QStringList());
    }
    QCOMPARE(readFile(path), QByteArray("the old settings\n"));

    // The next write leaves nothing but the file.
    QCOMPARE(replaceFile(path, "the new settings\n"), std::nullopt);
    QCOMPARE(filesBelow(dir.path()), QStringList{QStringLiteral("defaults.cbor")});
    QCOMPARE(readFile(path), QByteArray("the new settings\n"));
    QCOMPARE(permissionsOf(path), mode_t(0600));
}

void tst_FileReplacement::removesOnlyItsOwnLeftovers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    const QString file = QStringLiteral("file");
    QTest::newRow("its own leftover") << file << QStringLiteral(".Brewfile.k3j2x9.new") << true;
    QTest::newRow("the longest random part") << file << QStringLiteral(".Brewfile.3w5e11264sgsf.new") << true;
    QTest::newRow("a random part too long") << file << QStringLiteral(".Brewfile.3w5e11264sgsf0.new") << false;
    QTest::newRow("capitals") << file << QStringLiteral(".Brewfile.K3J2.new") << false;
    QTest::newRow("more after .new") << file << QStringLiteral(".Brewfile.k3j2.new.bak") << false;
    QTest::newRow("no random part") << file << QStringLiteral(".Brewfile..new") << false;
    QTest::newRow("another file's") << file << QStringLiteral(".Brewfile.txt.k3j2.new") << false;
    QTest::newRow("a link") << QStringLiteral("link") << QStringLiteral(".Brewfile.k3j2.new") << false;
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral(".Brewfile.k3j2.new") << false;
    QTest::newRow("still being written") << QStringLiteral("held") << QStringLiteral(".Brewfile.k3j2.new") << false;
    QTest::newRow("another user's") << QStringLiteral("other user") << QStringLiteral(".Brewfile.k3j2.new") << false;
}

void tst_FileReplacement::removesOnlyItsOwnLeftovers()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString entry = dir.filePath(name);
    const QString kept = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(kept, "kept\n");
    QFile held(entry);
    if (kind == u"link") {
        link(entry, QStringLiteral("notes.txt"));
    } else if (kind == u"folder") {
        writeFile(entry + QStringLiteral("/inside"), "kept too\n");
    } else {
        writeFile(entry, "half a Brewfile");
    }
    if (kind == u"held") {
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
    }
    if (kind == u"other user") {
        if (::geteuid() != 0)
            QSKIP("only the superuser gives a file away");
        QCOMPARE(::chown(QFile::encodeName(entry).constData(), 65534, 65534), 0);
    }

    QCOMPARE(replaceFile(dir.filePath(QStringLiteral("Brewfile")), "cask \"firefox\"\n"), std::nullopt);
    QCOMPARE(QFileInfo::exists(entry) || QFileInfo(entry).isSymLink(), !removed);
    QCOMPARE(readFile(kept), QByteArray("kept\n"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("Brewfile"))), QByteArray("cask \"firefox\"\n"));
}

// A file bound over itself in a mount namespace of the test's own, where the
// machine allows one: no new file can take a mount point's place.
void tst_FileReplacement::aMountedFileIsToldApart()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() || QProcess::execute(unshare, {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        QSKIP("this machine makes no user and mount namespace");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    writeFile(path, "the old settings\n");

    QProcess namespaced;
    namespaced.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                               QStringLiteral("mount --bind \"$1\" \"$1\" || exit 77; shift; exec \"$@\""),
                               QStringLiteral("sh"), path, QCoreApplication::applicationFilePath(),
                               QString::fromLatin1(mountedFlag), path});
    QVERIFY(namespaced.waitForFinished(60000));
    if (namespaced.exitStatus() == QProcess::NormalExit && namespaced.exitCode() == notPossibleHere)
        QSKIP("no file can be bound here");
    QVERIFY2(namespaced.exitStatus() == QProcess::NormalExit && namespaced.exitCode() == 0,
             namespaced.readAllStandardError().constData());
    QCOMPARE(namespaced.readAllStandardOutput(),
             QByteArray::number(int(FileReplacementFailure::Step::rename)) + ' ' + QByteArray::number(EBUSY) + " 1");
    QCOMPARE(filesBelow(dir.path()), QStringList{QStringLiteral("defaults.cbor")});
    QCOMPARE(readFile(path), QByteArray("the old settings\n"));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], killedFlag) == 0)
        return killedWriteMain(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "named") == 0);
    if (argc == 3 && qstrcmp(argv[1], mountedFlag) == 0)
        return mountedWriteMain(QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    tst_FileReplacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FileReplacement.moc"
