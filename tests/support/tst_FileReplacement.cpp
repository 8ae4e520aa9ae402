#include "support/FileReplacement.h"

#include "FileTree.h"
#include "OrdinaryUser.h"
#include "PlantedLink.h"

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
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <linux/seccomp.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const killedFlag = "--write-killed";
const char* const mountedFlag = "--write-mounted";
const char* const attributesRefusedFlag = "--write-attributes-refused";
const char* const watchedFlag = "--write-watched";
// A child's answer: this machine cannot make the case.
constexpr int notPossibleHere = 77;

mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

gid_t groupOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_gid : gid_t(-1);
}

const char* const accessAcl = "system.posix_acl_access";
const char* const defaultAcl = "system.posix_acl_default";

// A POSIX ACL in the form the system keeps it in an extended attribute, as
// the text of getfacl: "u::rw-,u:12346:r--,g::---,m::r--,o::---", each kind
// of entry in the system's order.
QByteArray rawAcl(const QString& text)
{
    QByteArray raw;
    const auto append = [&raw](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            raw.append(char((value >> (8 * i)) & 0xff));
    };
    append(POSIX_ACL_XATTR_VERSION, 4);
    for (const QString& entry : text.split(u',')) {
        const QStringList parts = entry.split(u':');
        const bool named = !parts.at(1).isEmpty();
        const QChar kind = parts.at(0).at(0);
        const int tag = kind == u'u' ? (named ? ACL_USER : ACL_USER_OBJ)
            : kind == u'g'           ? (named ? ACL_GROUP : ACL_GROUP_OBJ)
            : kind == u'm'           ? ACL_MASK
                                     : ACL_OTHER;
        const QString bits = parts.at(2);
        const int permissions = (bits.at(0) == u'r' ? ACL_READ : 0) | (bits.at(1) == u'w' ? ACL_WRITE : 0)
            | (bits.at(2) == u'x' ? ACL_EXECUTE : 0);
        append(quint32(tag), 2);
        append(quint32(permissions), 2);
        append(named ? parts.at(1).toUInt() : quint32(ACL_UNDEFINED_ID), 4);
    }
    return raw;
}

// How this test program run as a child with a write of its own ended.
struct ChildWrite {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    // The child found that this machine cannot make the case.
    bool notPossible() const { return status == QProcess::NormalExit && exitCode == notPossibleHere; }
    bool succeeded() const { return status == QProcess::NormalExit && exitCode == 0; }
};

ChildWrite runChildWrite(const QStringList& arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(60000))
        return {};
    return {true, child.exitStatus(), child.exitCode(), child.readAllStandardOutput(), child.readAllStandardError()};
}

// What a file grants: its permissions, its group and its access ACL as the
// system keeps it.
struct Grants {
    mode_t mode = 0;
    gid_t group = 0;
    QByteArray acl;
};

// Grants as a line of the watched write gives them: permissions and group
// in decimal, the ACL in hex.
Grants grantsFromLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    return {mode_t(parts.value(0).toUInt()), gid_t(parts.value(1).toUInt()), QByteArray::fromHex(parts.value(2))};
}

// Whom the file grants what: "owner", "other", "user:<id>" and "group:<id>"
// (its own group among them), each with the bits that reach it.
QMap<QString, int> granteesOf(const Grants& grants)
{
    const int groupClass = (grants.mode >> 3) & 7;
    int owningGroup = groupClass;
    bool hasMask = false;
    QMap<QString, int> named;
    for (qsizetype entry = sizeof(posix_acl_xattr_header); entry + 8 <= grants.acl.size(); entry += 8) {
        const auto field = [&](qsizetype offset, int bytes) {
            quint32 value = 0;
            for (int i = bytes - 1; i >= 0; --i)
                value = (value << 8) | quint8(grants.acl.at(entry + offset + i));
            return value;
        };
        const quint32 tag = field(0, 2);
        const int permissions = int(field(2, 2));
        if (tag == ACL_USER)
            named.insert(QStringLiteral("user:%1").arg(field(4, 4)), permissions);
        else if (tag == ACL_GROUP)
            named.insert(QStringLiteral("group:%1").arg(field(4, 4)), permissions);
        else if (tag == ACL_GROUP_OBJ)
            owningGroup = permissions;
        else if (tag == ACL_MASK)
            hasMask = true;
    }
    // With a mask, the permissions' group bits are it, and bound every
    // entry of the group class.
    QMap<QString, int> grantees{{QStringLiteral("owner"), (grants.mode >> 6) & 7},
                                {QStringLiteral("other"), grants.mode & 7}};
    for (auto it = named.begin(); it != named.end(); ++it)
        grantees[it.key()] |= it.value() & groupClass;
    grantees[QStringLiteral("group:%1").arg(grants.group)] |= hasMask ? owningGroup & groupClass : owningGroup;
    return grantees;
}

// What `state` grants that `end` does not, as "<grantee>+<bits>"; a user or
// group that `end` does not name gets what it gives others.
QStringList grantedBeyond(const Grants& state, const Grants& end)
{
    const QMap<QString, int> ended = granteesOf(end);
    const QMap<QString, int> granted = granteesOf(state);
    QStringList beyond;
    for (auto it = granted.begin(); it != granted.end(); ++it) {
        if (const int more = it.value() & ~ended.value(it.key(), ended.value(QStringLiteral("other")))) {
            beyond += it.key() + u'+' + QString::number(more);
        }
    }
    return beyond;
}

// An extended attribute of the file; empty when it has none.
QByteArray attributeOf(const QString& path, const char* name)
{
    QByteArray value(64 * 1024, Qt::Uninitialized);
    const ssize_t length = ::lgetxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    value.truncate(std::max<ssize_t>(length, 0));
    return value;
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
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

// A filter of this process's system calls: `rules` start with the call's
// number loaded and end in a verdict; calls of another architecture pass.
// Nothing on an architecture the filter does not know.
std::optional<std::vector<struct sock_filter>> systemCallFilter(std::initializer_list<struct sock_filter> rules)
{
#if defined(__x86_64__)
    constexpr quint32 architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr quint32 architecture = AUDIT_ARCH_AARCH64;
#else
    return std::nullopt;
#endif
    std::vector<struct sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    };
    filter.insert(filter.end(), rules);
    return filter;
}

// Filters this process's system calls; false when it cannot.
bool filterSystemCalls(std::initializer_list<struct sock_filter> rules)
{
    std::optional<std::vector<struct sock_filter>> filter = systemCallFilter(rules);
    if (!filter)
        return false;
    const struct sock_fprog program {static_cast<unsigned short>(filter->size()), filter->data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Filters the calling thread's system calls, and those of threads it starts
// later; a call that `rules` give SECCOMP_RET_USER_NOTIF waits until the
// descriptor returned hears of it and answers. -1 when it cannot.
int filterSystemCallsToListener(std::initializer_list<struct sock_filter> rules)
{
    std::optional<std::vector<struct sock_filter>> filter = systemCallFilter(rules);
    if (!filter)
        return -1;
    const struct sock_fprog program {static_cast<unsigned short>(filter->size()), filter->data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return int(::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Makes this process act as on a file system without unnamed files, and end
// the moment it sets a file's permissions: what it made until then stays as
// it was made.
bool actWithoutUnnamedFilesAndDieAtAChangeOfMode()
{
    // The bit of O_TMPFILE that no other open sets; the rest is O_DIRECTORY.
    constexpr quint32 unnamedFileBit = O_TMPFILE & ~O_DIRECTORY;
    return filterSystemCalls({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    });
}

// A write where no extended attribute, an ACL included, can be set or
// removed on the new file; exits 0 once the file was replaced.
int attributesRefusedWriteMain(const QString& path)
{
    const bool filtered = filterSystemCalls({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsetxattr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fremovexattr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    });
    if (!filtered)
        return notPossibleHere;
    return replaceFile(path, "the new settings\n") ? 1 : 0;
}

// What the file at `path` grants, as a line: its permissions and group in
// decimal, and its access ACL in hex.
QByteArray grantsLine(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return "gone";
    return QByteArray::number(status.st_mode & 07777) + ' ' + QByteArray::number(status.st_gid) + ' '
        + attributeOf(QFile::decodeName(path), accessAcl).toHex();
}

// Hears of each call the filter holds and answers it once it has noted what
// every new file of the settings file's name in the folder grants then,
// before the call: so every state those files pass through is noted.
void noteEachStep(int listener, const QByteArray& folder, std::vector<QByteArray>& notes, std::mutex& guard)
{
    struct seccomp_notif_sizes sizes {};
    if (::syscall(__NR_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
        return;
    std::vector<char> request(std::max<size_t>(sizes.seccomp_notif, sizeof(struct seccomp_notif)));
    std::vector<char> answer(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(struct seccomp_notif_resp)));
    for (;;) {
        std::fill(request.begin(), request.end(), 0);
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request.data()) != 0) {
            if (errno == EINTR || errno == ENOENT)
                continue;
            return;
        }
        {
            const std::lock_guard<std::mutex> noting(guard);
            const QStringList named = QDir(QFile::decodeName(folder))
                                          .entryList({QStringLiteral(".defaults.cbor.tarnova-*.new")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
            for (const QString& name : named)
                notes.push_back(grantsLine(folder + '/' + QFile::encodeName(name)));
        }
        std::fill(answer.begin(), answer.end(), 0);
        auto* response = reinterpret_cast<struct seccomp_notif_resp*>(answer.data());
        response->id = reinterpret_cast<const struct seccomp_notif*>(request.data())->id;
        response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, response);
    }
}

// A write on a file system without unnamed files, its new file watched
// step by step: prints a line "step <grants>" for what the named new file
// granted before each call that may change that, and last "end <grants>"
// for the replaced file. As an ordinary user when `byOrdinaryUser`.
int watchedWriteMain(const QString& path, bool byOrdinaryUser)
{
    std::optional<OrdinaryUser> user;
    if (byOrdinaryUser)
        user.emplace();
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    std::vector<QByteArray> notes;
    std::mutex guard;
    // The watcher starts before the filter, which holds none of its calls.
    int handOver[2];
    if (::pipe(handOver) != 0)
        return notPossibleHere;
    std::thread watcher([&] {
        int listener = -1;
        if (::read(handOver[0], &listener, sizeof listener) == sizeof listener)
            noteEachStep(listener, folder, notes, guard);
    });
    constexpr quint32 unnamedFileBit = O_TMPFILE & ~O_DIRECTORY;
    constexpr struct sock_filter watched = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
    const auto watch = [](quint32 call) -> struct sock_filter {
        return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1);
    };
    const int listener = filterSystemCallsToListener({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamedFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        watch(__NR_fchmod), watched,
        watch(__NR_fchmodat), watched,
        watch(__NR_fchown), watched,
        watch(__NR_fchownat), watched,
        watch(__NR_fsetxattr), watched,
        watch(__NR_fremovexattr), watched,
#ifdef __NR_renameat
        watch(__NR_renameat), watched,
#endif
        watch(__NR_renameat2), watched,
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    });
    if (::write(handOver[1], &listener, sizeof listener) != sizeof listener || listener < 0) {
        ::close(handOver[1]);
        watcher.join();
        return notPossibleHere;
    }
    const bool replaced = !replaceFile(path, "the new settings\n");
    {
        const std::lock_guard<std::mutex> noting(guard);
        for (const QByteArray& note : notes)
            std::printf("step %s\n", note.constData());
    }
    std::printf("end %s\n", grantsLine(QFile::encodeName(path)).constData());
    std::fflush(stdout);
    // The watcher waits on the filter for good.
    std::_Exit(replaced ? 0 : 1);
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
Q_DECLARE_METATYPE(tarnova::LinkAtName)

class tst_FileReplacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesWhatThePathLeadsTo_data();
    void replacesWhatThePathLeadsTo();
    void replacesTheFileThePathReaches_data();
    void replacesTheFileThePathReaches();
    void followsNoLinkAnotherUserPlanted_data();
    void followsNoLinkAnotherUserPlanted();
    void grantsNoMoreThanTheOldFile_data();
    void grantsNoMoreThanTheOldFile();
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
    QTest::addColumn<LinkAtName>("linkAtName");
    const LinkAtName followed = LinkAtName::followed;
    QTest::newRow("new file: its mode less the umask") << QString() << QStringLiteral("Brewfile") << 0644 << followed;
    QTest::newRow("file: keeps its permissions")
        << QStringLiteral("file") << QStringLiteral("Brewfile") << 0640 << followed;
    QTest::newRow("link: its target is replaced")
        << QStringLiteral("link") << QStringLiteral("setup/Brewfile") << 0640 << followed;
    QTest::newRow("link to nothing yet: its target is made")
        << QStringLiteral("dangling") << QStringLiteral("setup/Brewfile") << 0644 << followed;
    // The program's own files: a link there is replaced, and what it leads
    // to stays as it was.
    QTest::newRow("own file, link: the link is replaced")
        << QStringLiteral("link") << QStringLiteral("Brewfile") << 0644 << LinkAtName::replaced;
    QTest::newRow("own file, link to nothing: the link is replaced")
        << QStringLiteral("dangling") << QStringLiteral("Brewfile") << 0644 << LinkAtName::replaced;
}

void tst_FileReplacement::replacesWhatThePathLeadsTo()
{
    QFETCH(QString, setup);
    QFETCH(QString, written);
    QFETCH(int, mode);
    QFETCH(LinkAtName, linkAtName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Brewfile"));
    const QString target = dir.filePath(QStringLiteral("setup/Brewfile"));
    const QByteArray earlier("cask \"earlier\"\n# a note of the user's\n");
    QDir(dir.path()).mkpath(QStringLiteral("setup"));
    if (setup == u"file" || setup == u"link") {
        const QString file = setup == u"file" ? path : target;
        writeFile(file, earlier);
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    if (setup == u"link" || setup == u"dangling")
        QCOMPARE(::symlink("setup/Brewfile", QFile::encodeName(path).constData()), 0);
    const mode_t mask = ::umask(022);
    const std::optional<FileReplacementFailure> failure = replaceFile(path, "cask \"firefox\"\n", 0666, linkAtName);
    ::umask(mask);

    QCOMPARE(failure, std::nullopt);
    QCOMPARE(readFile(dir.filePath(written)), QByteArray("cask \"firefox\"\n"));
    QCOMPARE(permissionsOf(dir.filePath(written)), mode_t(mode));
    const bool linkStays = (setup == u"link" || setup == u"dangling") && linkAtName == LinkAtName::followed;
    QCOMPARE(QFileInfo(path).isSymLink(), linkStays);
    // Nothing else is left in the folders; a link's target that was not
    // followed stays byte for byte.
    QStringList expected{written};
    if (linkStays)
        expected.prepend(QStringLiteral("Brewfile"));
    if (setup == u"link" && linkAtName == LinkAtName::replaced) {
        expected.append(QStringLiteral("setup/Brewfile"));
        QCOMPARE(readFile(target), earlier);
    }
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

void tst_FileReplacement::followsNoLinkAnotherUserPlanted_data()
{
    // The folder that holds the link, and who owns it and the link.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("folderIsOthers");
    QTest::addColumn<bool>("linkIsOthers");
    // The path is a link of the user's own to that link.
    QTest::addColumn<bool>("throughOwnLink");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a shared folder") << 01777 << false << true << false << true << false;
    QTest::newRow("another user's link there to nothing yet") << 01777 << false << true << false << false << false;
    QTest::newRow("a link of the user's to another user's there") << 01777 << false << true << true << true << false;
    QTest::newRow("the user's own link there") << 01777 << false << false << false << true << true;
    QTest::newRow("the user's own link there to nothing yet") << 01777 << false << false << false << false << true;
    QTest::newRow("the folder owner's link there") << 01777 << true << true << false << true << true;
    QTest::newRow("another user's link where only the group may write")
        << 01775 << false << true << false << true << true;
    QTest::newRow("another user's link where anyone may rename") << 0777 << false << true << false << true << true;
}

// The system's link protection, whatever the machine's setting: another
// user's link in the shared temporary folder, named as the Brewfile, would
// have the user's own file overwritten.
void tst_FileReplacement::followsNoLinkAnotherUserPlanted()
{
    QFETCH(int, folderMode);
    QFETCH(bool, folderIsOthers);
    QFETCH(bool, linkIsOthers);
    QFETCH(bool, throughOwnLink);
    QFETCH(bool, targetExists);
    QFETCH(bool, followed);
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString own = dir.filePath(QStringLiteral("home/.bashrc"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    if (targetExists)
        writeFile(own, "the user's own file\n");
    QVERIFY(makeSharedFolder(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)), 0);
    const QString planted = shared + QStringLiteral("/Brewfile");
    if (!plantLink(planted, own, linkIsOthers ? anotherUser() : ::geteuid())
        || (folderIsOthers && ::chown(QFile::encodeName(shared).constData(), anotherUser(), gid_t(-1)) != 0))
        QSKIP("only the superuser can give a link to another user");
    const QString path = throughOwnLink ? dir.filePath(QStringLiteral("Brewfile")) : planted;
    if (throughOwnLink)
        link(path, QStringLiteral("shared/Brewfile"));
    const QMap<QString, QByteArray> before = contentsBelow(dir.path());

    const std::optional<FileReplacementFailure> failure = replaceFile(path, "cask \"firefox\"\n");

    if (followed) {
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(readFile(own), QByteArray("cask \"firefox\"\n"));
    } else {
        // Refused as the system refuses to open the link.
        QCOMPARE(failure, (FileReplacementFailure{FileReplacementFailure::Step::write, EACCES, shared}));
        QVERIFY(failure->isNotWritable());
        QCOMPARE(contentsBelow(dir.path()), before);
    }
}

void tst_FileReplacement::grantsNoMoreThanTheOldFile_data()
{
    // The old file's access ACL and its folder's default one, as getfacl
    // writes them; empty for none.
    QTest::addColumn<QString>("acl");
    QTest::addColumn<QString>("folderDefault");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("userAttribute");
    // A group given to the old file; -1 for none.
    QTest::addColumn<int>("group");
    // The old file and its folder are an ordinary user's, who writes it.
    QTest::addColumn<bool>("byOrdinaryUser");
    // No extended attribute can be set on the new file.
    QTest::addColumn<bool>("attributesRefused");
    // Written where the file system has no unnamed files, and what the
    // named new file grants noted before each step that may change it.
    QTest::addColumn<bool>("watched");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<bool>("groupKept");
    // The group's bits are the mask, which a plain file would give the
    // group itself.
    const QString namingAUser = QStringLiteral("u::rw-,u:12346:r--,g::---,m::r--,o::---");
    QTest::newRow("an ACL naming a user")
        << namingAUser << QString() << 0600 << QByteArray() << -1 << false << false << false << 0640 << true;
    QTest::newRow("an ACL naming a group") << QStringLiteral("u::rw-,g::r--,g:12347:rw-,m::rw-,o::---") << QString()
                                           << 0600 << QByteArray() << -1 << false << false << false << 0660 << true;
    // Without its ACL the file keeps nothing for its group, which never
    // read it.
    QTest::newRow("an ACL that cannot be carried over")
        << namingAUser << QString() << 0600 << QByteArray() << -1 << false << true << false << 0600 << true;
    // The new file takes nothing from the folder's default: the user named
    // there never read the old file.
    const QString namingAUserByDefault = QStringLiteral("u::rwx,u:12346:rwx,g::---,m::rwx,o::---");
    QTest::newRow("no ACL in a folder with a default one")
        << QString() << namingAUserByDefault << 0640 << QByteArray() << -1 << false << false << false << 0640 << true;
    QTest::newRow("a user attribute") << QString() << QString() << 0640 << QByteArray("https://example.org/Brewfile")
                                      << -1 << false << false << false << 0640 << true;
    QTest::newRow("a group of its own")
        << QString() << QString() << 0640 << QByteArray() << 12345 << false << false << false << 0640 << true;
    // The old group's bits would reach the user's own group instead.
    QTest::newRow("a group the user may not give")
        << QString() << QString() << 0640 << QByteArray() << 12345 << true << false << false << 0600 << false;
    // Step by step, the new file never grants more than it ends with, not
    // even for the moment between its ACL and its permissions.
    QTest::newRow("watched: an ACL naming a user")
        << namingAUser << QString() << 0600 << QByteArray() << -1 << false << false << true << 0640 << true;
    QTest::newRow("watched: no ACL in a folder with a default one")
        << QString() << namingAUserByDefault << 0640 << QByteArray() << -1 << false << false << true << 0640 << true;
    QTest::newRow("watched: a group the user may not give")
        << QString() << QString() << 0640 << QByteArray() << 12345 << true << false << true << 0600 << false;
    // The old ACL gives the group class read: on the new file, whose group
    // is the user's own, that is more than it ends with.
    QTest::newRow("watched: an ACL with a group the user may not give")
        << QStringLiteral("u::rw-,u:12346:r--,g::r--,m::r--,o::---") << QString() << 0600 << QByteArray() << 12345
        << true << false << true << 0600 << false;
}

void tst_FileReplacement::grantsNoMoreThanTheOldFile()
{
    QFETCH(QString, acl);
    QFETCH(QString, folderDefault);
    QFETCH(int, mode);
    QFETCH(QByteArray, userAttribute);
    QFETCH(int, group);
    QFETCH(bool, byOrdinaryUser);
    QFETCH(bool, attributesRefused);
    QFETCH(bool, watched);
    QFETCH(int, expectedMode);
    QFETCH(bool, groupKept);
    const char* const userAttributeName = "user.xdg.origin.url";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("settings"));
    const QString path = folder + QStringLiteral("/defaults.cbor");
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("settings")));
    if (!folderDefault.isEmpty() && !setAttribute(folder, defaultAcl, rawAcl(folderDefault)))
        QSKIP("this file system refuses ACLs");
    writeFile(path, "the old settings\n");
    // Made as the old file of the row, whatever the folder's default gave it.
    ::removexattr(QFile::encodeName(path).constData(), accessAcl);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    if (!acl.isEmpty() && !setAttribute(path, accessAcl, rawAcl(acl)))
        QSKIP("this file system refuses ACLs");
    if (!userAttribute.isEmpty() && !setAttribute(path, userAttributeName, userAttribute))
        QSKIP("this file system keeps no user attributes");
    if (group >= 0) {
        const uid_t owner = byOrdinaryUser ? OrdinaryUser::id : uid_t(-1);
        if (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), owner, gid_t(group)) != 0)
            QSKIP("only the superuser gives a file another group or user");
    }
    if (byOrdinaryUser) {
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), OrdinaryUser::id, OrdinaryUser::id), 0);
    }
    const QByteArray aclBefore = attributeOf(path, accessAcl);
    QCOMPARE(aclBefore.isEmpty(), acl.isEmpty());
    const gid_t groupBefore = groupOf(path);

    if (attributesRefused) {
        const ChildWrite child = runChildWrite({QString::fromLatin1(attributesRefusedFlag), path});
        if (child.notPossible())
            QSKIP("this machine cannot refuse a process its extended attributes");
        QVERIFY2(child.succeeded(), child.errors.constData());
    } else if (watched) {
        const ChildWrite child = runChildWrite(
            {QString::fromLatin1(watchedFlag), path, byOrdinaryUser ? QStringLiteral("ordinary") : QString()});
        if (child.notPossible())
            QSKIP("this machine cannot watch a process's system calls");
        QVERIFY2(child.succeeded(), child.errors.constData());
        QList<QByteArray> steps = child.output.trimmed().split('\n');
        const QByteArray end = steps.takeLast();
        QVERIFY2(end.startsWith("end "), end.constData());
        const Grants ended = grantsFromLine(end.mid(4));
        QCOMPARE(ended.mode, permissionsOf(path));
        // The named new file was there to be opened, and watched.
        QVERIFY(!steps.isEmpty());
        for (const QByteArray& step : std::as_const(steps)) {
            QVERIFY2(step.startsWith("step "), step.constData());
            const QStringList more = grantedBeyond(grantsFromLine(step.mid(5)), ended);
            QVERIFY2(more.isEmpty(), qPrintable(QStringLiteral("%1 grants more than the file ends with: %2")
                                                    .arg(QString::fromLatin1(step), more.join(u' '))));
        }
    } else {
        std::optional<OrdinaryUser> user;
        if (byOrdinaryUser)
            user.emplace();
        QCOMPARE(replaceFile(path, "the new settings\n"), std::nullopt);
    }

    QCOMPARE(readFile(path), QByteArray("the new settings\n"));
    QCOMPARE(permissionsOf(path), mode_t(expectedMode));
    // Where the group is not kept, the ACL's mask gives the group class
    // nothing, as the permissions do.
    QByteArray aclAfter = attributesRefused ? QByteArray() : aclBefore;
    if (!groupKept && !acl.isEmpty())
        aclAfter = rawAcl(QString(acl).replace(QRegularExpression(QStringLiteral("m::...")), QStringLiteral("m::---")));
    QCOMPARE(attributeOf(path, accessAcl), aclAfter);
    QCOMPARE(attributeOf(path, userAttributeName), userAttribute);
    QCOMPARE(groupOf(path), groupKept ? groupBefore : gid_t(OrdinaryUser::id));
    QCOMPARE(filesBelow(folder), QStringList{QStringLiteral("defaults.cbor")});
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
    // The old file's permissions and group; -1 for the test's own group.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("group");
    QTest::newRow("a file system with unnamed files") << false << 0600 << -1;
    QTest::newRow("a file system without") << true << 0600 << -1;
    QTest::newRow("without, a file another group reads") << true << 0640 << 12345;
}

void tst_FileReplacement::aWriteCutOffLeavesNothingForLong()
{
    QFETCH(bool, withoutUnnamedFiles);
    QFETCH(int, mode);
    QFETCH(int, group);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.cbor"));
    writeFile(path, "the old settings\n");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    if (group >= 0 && (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), uid_t(-1), gid_t(group)) != 0))
        QSKIP("only the superuser gives a file another group");
    const gid_t oldGroup = groupOf(path);
    if (!withoutUnnamedFiles && !hasUnnamedFiles(dir.path()))
        QSKIP("this file system has no unnamed files");

    const ChildWrite child = runChildWrite(
        {QString::fromLatin1(killedFlag), path, withoutUnnamedFiles ? QStringLiteral("named") : QString()});
    if (child.notPossible())
        QSKIP("this machine cannot cut a write off here");
    QVERIFY2(child.finished && child.status == QProcess::CrashExit, child.errors.constData());

    QStringList left = filesBelow(dir.path());
    left.removeOne(QStringLiteral("defaults.cbor"));
    if (withoutUnnamedFiles) {
        // The new file was made with the old one's permissions, not wider
        // for a moment, though the umask would have let it be; the group's
        // wait for the old group, lest another one reads it meanwhile.
        QCOMPARE(left.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.defaults\\.cbor\\.tarnova-[0-9a-f]{16}\\.new$"))
                     .match(left.constFirst())
                     .hasMatch(),
                 qPrintable(left.constFirst()));
        QCOMPARE(permissionsOf(dir.filePath(left.constFirst())), mode_t(mode & 0707));
    } else {
        QCOMPARE(left, QStringList());
    }
    QCOMPARE(readFile(path), QByteArray("the old settings\n"));

    // The next write leaves nothing but the file.
    QCOMPARE(replaceFile(path, "the new settings\n"), std::nullopt);
    QCOMPARE(filesBelow(dir.path()), QStringList{QStringLiteral("defaults.cbor")});
    QCOMPARE(readFile(path), QByteArray("the new settings\n"));
    QCOMPARE(permissionsOf(path), mode_t(mode));
    QCOMPARE(groupOf(path), oldGroup);
}

void tst_FileReplacement::removesOnlyItsOwnLeftovers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("removed");
    // "lasting" (a write of the user's file), "cache" (a cache's write) or "sweep" (a cache's start).
    QTest::addColumn<QString>("how");
    const QString file = QStringLiteral("file");
    const QString brewfile = QStringLiteral("Brewfile");
    const QString settings = QStringLiteral("defaults.cbor");
    const QString own = QStringLiteral(".Brewfile.tarnova-00c0ffee1234abcd.new");
    const QString lasting = QStringLiteral("lasting");
    const QString sweep = QStringLiteral("sweep");
    QTest::newRow("its own leftover") << file << own << brewfile << true << lasting;
    QTest::newRow("the largest random part")
        << file << QStringLiteral(".Brewfile.tarnova-ffffffffffffffff.new") << brewfile << true << lasting;
    QTest::newRow("the settings' leftover")
        << file << QStringLiteral(".defaults.cbor.tarnova-0000000000000000.new") << settings << true << lasting;
    // Names a person gives drafts and copies.
    QTest::newRow("a draft of the settings") << file << QStringLiteral(".defaults.cbor.new") << settings << false << lasting;
    QTest::newRow("a draft of old settings") << file << QStringLiteral(".defaults.cbor.old.new") << settings << false << lasting;
    QTest::newRow("a draft of the Brewfile") << file << QStringLiteral(".Brewfile.new") << brewfile << false << lasting;
    QTest::newRow("a draft of an old one") << file << QStringLiteral(".Brewfile.old.new") << brewfile << false << lasting;
    QTest::newRow("a backup's draft") << file << QStringLiteral(".Brewfile.backup.new") << brewfile << false << lasting;
    QTest::newRow("a year's draft") << file << QStringLiteral(".Brewfile.2024.new") << brewfile << false << lasting;
    QTest::newRow("a version's draft") << file << QStringLiteral(".Brewfile.v2.new") << brewfile << false << lasting;
    QTest::newRow("a word as long as a random part")
        << file << QStringLiteral(".Brewfile.tarnova-backup2024draft.new") << brewfile << false << lasting;
    QTest::newRow("a random part too short")
        << file << QStringLiteral(".Brewfile.tarnova-0c0ffee1234abcd.new") << brewfile << false << lasting;
    QTest::newRow("a random part too long")
        << file << QStringLiteral(".Brewfile.tarnova-000c0ffee1234abcd.new") << brewfile << false << lasting;
    QTest::newRow("no marker") << file << QStringLiteral(".Brewfile.0000c0ffee1234abcd.new") << brewfile << false << lasting;
    QTest::newRow("capitals") << file << QStringLiteral(".Brewfile.tarnova-00C0FFEE1234ABCD.new") << brewfile << false << lasting;
    QTest::newRow("more after .new") << file << own + QStringLiteral(".bak") << brewfile << false << lasting;
    QTest::newRow("no random part") << file << QStringLiteral(".Brewfile.tarnova-.new") << brewfile << false << lasting;
    QTest::newRow("another file's")
        << file << QStringLiteral(".Brewfile.txt.tarnova-00c0ffee1234abcd.new") << brewfile << false << lasting;
    QTest::newRow("a link") << QStringLiteral("link") << own << brewfile << false << lasting;
    QTest::newRow("a folder") << QStringLiteral("folder") << own << brewfile << false << lasting;
    QTest::newRow("still being written") << QStringLiteral("held") << own << brewfile << false << lasting;
    QTest::newRow("another user's") << QStringLiteral("other user") << own << brewfile << false << lasting;
    // A cache's write reads no folder of thousands; its start clears leftovers of every name.
    QTest::newRow("a cache's write") << file << own << brewfile << false << QStringLiteral("cache");
    QTest::newRow("swept: its own") << file << own << brewfile << true << sweep;
    QTest::newRow("swept: another file's")
        << file << QStringLiteral(".bankid.png.tarnova-00c0ffee1234abcd.new") << brewfile << true << sweep;
    QTest::newRow("swept: a draft") << file << QStringLiteral(".Brewfile.old.new") << brewfile << false << sweep;
    QTest::newRow("swept: no name before it")
        << file << QStringLiteral("..tarnova-00c0ffee1234abcd.new") << brewfile << false << sweep;
    QTest::newRow("swept: not hidden")
        << file << QStringLiteral("Brewfile.tarnova-00c0ffee1234abcd.new") << brewfile << false << sweep;
    QTest::newRow("swept: a link") << QStringLiteral("link") << own << brewfile << false << sweep;
    QTest::newRow("swept: still being written") << QStringLiteral("held") << own << brewfile << false << sweep;
}

void tst_FileReplacement::removesOnlyItsOwnLeftovers()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(bool, removed);
    QFETCH(QString, how);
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
        writeFile(entry, "half a file");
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

    if (how == u"sweep") {
        removeWriteLeftovers(dir.path());
        writeFile(dir.filePath(written), "the new contents\n");
    } else {
        const FileKind fileKind = how == u"cache" ? FileKind::cache : FileKind::lasting;
        QCOMPARE(replaceFile(dir.filePath(written), "the new contents\n", 0666, LinkAtName::followed, fileKind),
                 std::nullopt);
    }
    QCOMPARE(QFileInfo::exists(entry) || QFileInfo(entry).isSymLink(), !removed);
    if (!removed && kind == u"file")
        QCOMPARE(readFile(entry), QByteArray("half a file"));
    QCOMPARE(readFile(kept), QByteArray("kept\n"));
    QCOMPARE(readFile(dir.filePath(written)), QByteArray("the new contents\n"));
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
    if (argc == 3 && qstrcmp(argv[1], attributesRefusedFlag) == 0)
        return attributesRefusedWriteMain(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], watchedFlag) == 0)
        return watchedWriteMain(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "ordinary") == 0);
    if (argc == 3 && qstrcmp(argv[1], mountedFlag) == 0)
        return mountedWriteMain(QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    tst_FileReplacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FileReplacement.moc"
