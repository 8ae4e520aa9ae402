#include "FileReplacement.h"

#include "FileDescriptorWriting.h"
#include "UniqueFileDescriptor.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarnova {

namespace {

// Links followed before the path counts as a loop, as the system itself does.
constexpr int linkLimit = 40;
// Room for the new file's prefix and suffix within the system's name limit.
constexpr qsizetype keptNameBytes = 200;
// A new file's name is "." + the kept name + ".tarnova-" + a random 64-bit
// number as 16 hex digits + ".new": a marker and a length that no name a
// person gives a file of theirs has, at most 230 bytes in all.
constexpr char newFileMarker[] = "tarnova-";
constexpr qsizetype randomPartBytes = 16;
constexpr char newFileSuffix[] = ".new";
// Link targets longer than the system's path limit cannot exist.
constexpr qsizetype longestLinkTarget = 64 * 1024;

struct PathParts {
    QByteArray folder;
    QByteArray name;
};

// The folder and the last name of a path, as the system parts them: nothing
// is tidied, so that ".." keeps meaning what it means on the disk.
PathParts partsOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The text of the link `name` in the folder; nothing when it is no link.
std::optional<QByteArray> linkText(int folder, const QByteArray& name)
{
    QByteArray text(256, Qt::Uninitialized);
    while (text.size() <= longestLinkTarget) {
        const ssize_t length = ::readlinkat(folder, name.constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return std::nullopt;
        if (length < text.size()) {
            text.truncate(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
    return std::nullopt;
}

struct Link {
    QByteArray text;
    struct stat status {};
};

// The link `name` in the folder, its owner and its text read from one and
// the same link; nothing when it is no link.
std::optional<Link> linkAt(int folder, const QByteArray& name)
{
    const UniqueFileDescriptor held(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    Link link;
    if (!held.isValid() || ::fstat(held.get(), &link.status) != 0 || !S_ISLNK(link.status.st_mode))
        return std::nullopt;
    std::optional<QByteArray> text = linkText(held.get(), QByteArray());
    if (!text)
        return std::nullopt;
    link.text = std::move(*text);
    return link;
}

// The system's link protection, which a link read here escapes and a
// machine may have turned off: in a folder that others may write and only
// owners may rename in (the shared temporary folder), a link is followed
// only when it is the user's own or the folder owner's. Another user's link
// there may have been planted to have this program write where that user
// may not.
bool mayFollow(const struct stat& link, const struct stat& folder)
{
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

UniqueFileDescriptor openFolder(int base, const QByteArray& path)
{
    return UniqueFileDescriptor(::openat(base, path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool isSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Where a write to a path lands: a folder held open, since its path may lead
// elsewhere by text than on the disk, and a name in it that is no link.
struct Destination {
    UniqueFileDescriptor folder;
    QByteArray name;
    // The path's own folder as written, and the way to the folder held.
    QByteArray pathFolder;
    struct stat pathFolderStatus {};
    QByteArray folderText;
    // The path ends in a link that the link rule does not follow.
    bool linkRefused = false;

    // The folder as a note names it.
    QString shownFolder() const
    {
        struct stat status {};
        if (::fstat(folder.get(), &status) == 0 && isSameFile(status, pathFolderStatus))
            return QFile::decodeName(pathFolder);
        const QByteArray held = "/proc/self/fd/" + QByteArray::number(folder.get());
        if (const std::optional<QByteArray> real = linkText(AT_FDCWD, held); real && real->startsWith('/'))
            return QFile::decodeName(*real);
        return QFile::decodeName(folderText);
    }
};

using Step = FileReplacementFailure::Step;

// Follows the path's chain of links one folder at a time, each link read
// from within the folder that holds it, so that a ".." after a linked folder
// leads where the system leads it. The file at the end need not exist.
std::optional<FileReplacementFailure> follow(const QByteArray& path, LinkAtName linkAtName,
                                             Destination& destination)
{
    PathParts parts = partsOf(path);
    destination.pathFolder = parts.folder;
    destination.folderText = parts.folder;
    destination.folder = openFolder(AT_FDCWD, parts.folder);
    if (!destination.folder.isValid())
        return FileReplacementFailure{Step::create, errno, QFile::decodeName(parts.folder)};
    ::fstat(destination.folder.get(), &destination.pathFolderStatus);
    for (int links = 0; linkAtName == LinkAtName::followed; ++links) {
        const std::optional<Link> link = linkAt(destination.folder.get(), parts.name);
        if (!link)
            break;
        if (links == linkLimit)
            return FileReplacementFailure{Step::create, ELOOP, destination.shownFolder()};
        // Refused as the system refuses to open the link: the file it leads
        // to may not be written this way.
        struct stat folderStatus {};
        if (::fstat(destination.folder.get(), &folderStatus) != 0 || !mayFollow(link->status, folderStatus)) {
            destination.linkRefused = true;
            return FileReplacementFailure{Step::write, EACCES, destination.shownFolder()};
        }
        const QByteArray& text = link->text;
        const PathParts target = partsOf(text);
        if (text.contains('/')) {
            destination.folderText = text.startsWith('/') ? target.folder
                                                           : destination.folderText + '/' + target.folder;
            UniqueFileDescriptor next = openFolder(destination.folder.get(), target.folder);
            if (!next.isValid())
                return FileReplacementFailure{Step::create, errno, QFile::decodeName(destination.folderText)};
            destination.folder = std::move(next);
        }
        parts.name = target.name;
    }
    destination.name = parts.name;
    return std::nullopt;
}

QByteArray newFilePrefix(const QByteArray& name)
{
    return '.' + name.left(keptNameBytes) + '.';
}

QByteArray newFileName(const QByteArray& name)
{
    const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return newFilePrefix(name) + newFileMarker + random.rightJustified(randomPartBytes, '0') + newFileSuffix;
}

// Whether `entry` is the name of a new file for the name `prefix` was made
// of, or for any name when `prefix` is empty.
bool isNewFileName(QByteArrayView entry, QByteArrayView prefix)
{
    const QByteArrayView marker(newFileMarker);
    const QByteArrayView suffix(newFileSuffix);
    const qsizetype tail = marker.size() + randomPartBytes + suffix.size();
    if (prefix.isEmpty()) {
        // "." + at least one byte of a name + "."
        if (entry.size() < tail + 3 || !entry.startsWith('.') || entry.at(entry.size() - tail - 1) != '.')
            return false;
        prefix = entry.first(entry.size() - tail);
    }
    if (entry.size() != prefix.size() + tail || !entry.startsWith(prefix)
        || entry.sliced(prefix.size(), marker.size()) != marker || !entry.endsWith(suffix))
        return false;
    const QByteArrayView random = entry.sliced(prefix.size() + marker.size(), randomPartBytes);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes what an earlier write to `name` (any name when empty) that was
// cut off left in the folder: regular files of this user under the exact
// name of a new file that no write holds any longer. Links are never
// followed; whatever cannot be told for sure stays.
void removeLeftovers(int folder, const QByteArray& name)
{
    UniqueFileDescriptor listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listed.isValid() ? ::fdopendir(listed.get()) : nullptr;
    if (!entries)
        return;
    listed.release();
    const QByteArray prefix = name.isEmpty() ? QByteArray() : newFilePrefix(name);
    while (const dirent* entry = ::readdir(entries)) {
        if (!isNewFileName(QByteArrayView(entry->d_name), prefix))
            continue;
        UniqueFileDescriptor file(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (!file.isValid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)
            || opened.st_uid != ::geteuid())
            continue;
        // A write under way holds its new file locked until it took the place.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(named, opened))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

// The file that takes the old one's place. Where the file system allows, it
// has no name until it is whole, so that nothing of it stays when the write
// is cut off; it is locked while it is written, and removed again unless it
// took the place.
class NewFile {
public:
    NewFile(int folder, const QByteArray& target) : folder_(folder), target_(target) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (!name_.isEmpty())
            ::unlinkat(folder_, name_.constData(), 0);
    }

    int descriptor() const { return descriptor_.get(); }

    // Made with the mode it ends with, less the umask: never wider than the
    // file it replaces. An error number when it could not be made.
    int createUnnamed(mode_t mode)
    {
        descriptor_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!descriptor_.isValid())
            return errno;
        lock();
        return 0;
    }

    int createNamed(mode_t mode)
    {
        for (int attempt = 0; attempt < 64; ++attempt) {
            const QByteArray name = newFileName(target_);
            descriptor_.reset(
                ::openat(folder_, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (descriptor_.isValid()) {
                name_ = name;
                lock();
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Gives an unnamed file a name beside the target; the rename needs one.
    int name()
    {
        const QByteArray held = "/proc/self/fd/" + QByteArray::number(descriptor_.get());
        for (int attempt = 0; attempt < 64; ++attempt) {
            const QByteArray name = newFileName(target_);
            // Without the right to link by descriptor, the system's own
            // view of the descriptor gives the file all the same.
            if (::linkat(descriptor_.get(), "", folder_, name.constData(), AT_EMPTY_PATH) == 0
                || (errno != EEXIST
                    && ::linkat(AT_FDCWD, held.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0)) {
                name_ = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Closes the file, which stays locked, and moves it to the target's name.
    std::optional<FileReplacementFailure> replaceTarget()
    {
        const UniqueFileDescriptor lockHeld(::dup(descriptor_.get()));
        if (::close(descriptor_.release()) != 0 && errno != EINTR)
            return FileReplacementFailure{Step::write, errno};
        if (::renameat(folder_, name_.constData(), folder_, target_.constData()) != 0)
            return FileReplacementFailure{Step::rename, errno};
        name_.clear();
        return std::nullopt;
    }

private:
    // Tells a later write's clean-up that this file is still being written.
    void lock() { ::flock(descriptor_.get(), LOCK_EX); }

    const int folder_;
    const QByteArray target_;
    UniqueFileDescriptor descriptor_;
    QByteArray name_;
};

// The file a new one replaces: held open, so that what it grants is read
// from the file itself.
struct ReplacedFile {
    UniqueFileDescriptor held;
    struct stat status {};

    QByteArray heldPath() const { return "/proc/self/fd/" + QByteArray::number(held.get()); }
};

constexpr char accessAclAttribute[] = "system.posix_acl_access";
constexpr char userAttributePrefix[] = "user.";

// An extended attribute's value: empty when the file has none, nothing
// when that cannot be told.
std::optional<QByteArray> attributeOf(const QByteArray& path, const char* name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? std::optional(QByteArray()) : std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t length = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
        if (length >= 0) {
            value.truncate(length);
            return value;
        }
        // Grown since its size was read.
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// The ACL as it stands once the file's group bits are dropped: its group
// class, the mask where it has one and else the owning group's entry,
// grants nothing.
QByteArray withoutGroupClass(QByteArray acl)
{
    constexpr qsizetype header = sizeof(posix_acl_xattr_header);
    constexpr qsizetype entrySize = sizeof(posix_acl_xattr_entry);
    const auto tagAt = [&acl](qsizetype entry) {
        return qFromLittleEndian<quint16>(acl.constData() + entry + offsetof(posix_acl_xattr_entry, e_tag));
    };
    bool hasMask = false;
    for (qsizetype entry = header; entry + entrySize <= acl.size(); entry += entrySize)
        hasMask = hasMask || tagAt(entry) == ACL_MASK;
    const quint16 groupClass = hasMask ? ACL_MASK : ACL_GROUP_OBJ;
    for (qsizetype entry = header; entry + entrySize <= acl.size(); entry += entrySize) {
        if (tagAt(entry) == groupClass)
            qToLittleEndian<quint16>(0, acl.data() + entry + offsetof(posix_acl_xattr_entry, e_perm));
    }
    return acl;
}

// Gives the new file the old one's access ACL, or none where the old file
// has none: the new file may have taken one from the folder's default.
// Where the old group could not be kept, the ACL goes on with its group
// class emptied, as the file ends: set whole, it would give the user's own
// group the old group's bits until they are dropped. False when the new
// file may grant named users or groups other than the old one did.
bool takeAccessAcl(int file, const ReplacedFile& old, bool groupKept)
{
    const std::optional<QByteArray> acl = attributeOf(old.heldPath(), accessAclAttribute);
    if (!acl)
        return false;
    if (acl->isEmpty())
        return ::fremovexattr(file, accessAclAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
    const QByteArray given = groupKept ? *acl : withoutGroupClass(*acl);
    return ::fsetxattr(file, accessAclAttribute, given.constData(), size_t(given.size()), 0) == 0;
}

// Notes that other programs keep on a file (a tag, where it came from) stay
// with it; the system's and the security modules' attributes are theirs to
// set. One that cannot be carried over grants nothing and is left behind.
void takeUserAttributes(int file, const ReplacedFile& old)
{
    const QByteArray path = old.heldPath();
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, Qt::Uninitialized);
    const ssize_t length = ::listxattr(path.constData(), names.data(), size_t(names.size()));
    if (length <= 0)
        return;
    names.truncate(length);
    for (const QByteArray& name : names.split('\0')) {
        if (!name.startsWith(userAttributePrefix))
            continue;
        if (const std::optional<QByteArray> value = attributeOf(path, name.constData()))
            ::fsetxattr(file, name.constData(), value->constData(), size_t(value->size()), 0);
    }
}

// Gives the new file what the old one grants, and never more: its group,
// its access ACL and user attributes, then its permissions. It was made
// without the group's bits, since until the group and the ACL are on it
// those bits would go to another group, or as an ACL's mask to the entries
// of the folder's default; each step after only narrows it or brings it
// to what it ends with.
std::optional<FileReplacementFailure> takeOver(int file, const ReplacedFile& old)
{
    mode_t mode = old.status.st_mode & 07777;
    struct stat made {};
    if (::fstat(file, &made) != 0)
        return FileReplacementFailure{Step::create, errno};
    // A group the user is not in cannot be given (EPERM): the old group's
    // bits would then go to the user's own group, which they never reached.
    const bool groupKept = made.st_gid == old.status.st_gid || ::fchown(file, uid_t(-1), old.status.st_gid) == 0;
    if (!groupKept)
        mode &= ~mode_t(S_IRWXG);
    // With an ACL the group's bits are its mask, the most that any named
    // user or group gets; without the ACL they would go to the owning
    // group, which may have had nothing. Left without, the new file grants
    // the group class nothing rather than what the old one did not.
    if (!takeAccessAcl(file, old, groupKept))
        mode &= ~mode_t(S_IRWXG);
    takeUserAttributes(file, old);
    if (::fchmod(file, mode) != 0)
        return FileReplacementFailure{Step::create, errno};
    return std::nullopt;
}

// Writes the new file whole; `replaced` is the file it replaces, if any,
// whose group, ACL and permissions it takes.
std::optional<FileReplacementFailure> fill(NewFile& file, QByteArrayView bytes, const ReplacedFile* replaced,
                                          FileKind kind)
{
    if (replaced) {
        if (std::optional<FileReplacementFailure> failure = takeOver(file.descriptor(), *replaced))
            return failure;
    }
    errno = 0;
    if (!writeAllBytes(file.descriptor(), bytes))
        return FileReplacementFailure{Step::write, errno != 0 ? errno : EIO};
    // A file system that runs out of room may say so only when the data
    // reaches the disk; until then the old file must stay.
    if (kind == FileKind::lasting && ::fsync(file.descriptor()) != 0 && errno != EINVAL)
        return FileReplacementFailure{Step::write, errno};
    return std::nullopt;
}

std::optional<FileReplacementFailure> replaceAt(const Destination& destination, QByteArrayView bytes,
                                                mode_t newFileMode, FileKind kind)
{
    const int folder = destination.folder.get();
    const QByteArray& name = destination.name;
    if (name.isEmpty() || name == "." || name == "..")
        return FileReplacementFailure{Step::rename, EISDIR};
    ReplacedFile existing{UniqueFileDescriptor(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC))};
    const bool exists = existing.held.isValid() && ::fstat(existing.held.get(), &existing.status) == 0;
    if (exists && S_ISDIR(existing.status.st_mode))
        return FileReplacementFailure{Step::rename, EISDIR};
    // A link still at the name is one the write does not follow: it is
    // replaced as if nothing were there, and grants nothing to copy.
    const bool replacesFile = exists && !S_ISLNK(existing.status.st_mode);
    // A file its owner made read-only stays as it is, as an editor leaves it.
    if (replacesFile && ::faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0)
        return FileReplacementFailure{Step::write, errno};
    if (kind == FileKind::lasting)
        removeLeftovers(folder, name);

    const mode_t mode = replacesFile ? existing.status.st_mode & 0707 : newFileMode;
    const ReplacedFile* replaced = replacesFile ? &existing : nullptr;
    {
        NewFile file(folder, name);
        if (file.createUnnamed(mode) == 0) {
            if (std::optional<FileReplacementFailure> failure = fill(file, bytes, replaced, kind))
                return failure;
            const int error = file.name();
            if (error == 0)
                return file.replaceTarget();
            if (error == ENOSPC || error == EDQUOT)
                return FileReplacementFailure{Step::create, error};
            // A file without a name that cannot be given one is written
            // again as a named one.
        }
    }
    NewFile file(folder, name);
    if (const int error = file.createNamed(mode))
        return FileReplacementFailure{Step::create, error};
    if (std::optional<FileReplacementFailure> failure = fill(file, bytes, replaced, kind))
        return failure;
    return file.replaceTarget();
}

} // namespace

bool FileReplacementFailure::isDiskFull() const
{
    return error == ENOSPC || error == EDQUOT;
}

bool FileReplacementFailure::isNotWritable() const
{
    return error == EACCES || error == EPERM || error == EROFS;
}

bool FileReplacementFailure::isMountedFile() const
{
    return step == Step::rename && error == EBUSY;
}

std::optional<FileReplacementFailure> replaceFile(const QString& path, QByteArrayView bytes, mode_t newFileMode,
                                                  LinkAtName linkAtName, FileKind kind)
{
    Destination destination;
    if (std::optional<FileReplacementFailure> failure = follow(QFile::encodeName(path), linkAtName, destination))
        return failure;
    std::optional<FileReplacementFailure> failure = replaceAt(destination, bytes, newFileMode, kind);
    if (failure)
        failure->folder = destination.shownFolder();
    return failure;
}

ReachedFile openReachedFile(const QString& path, int flags)
{
    Destination destination;
    ReachedFile reached;
    if (const std::optional<FileReplacementFailure> failure = follow(QFile::encodeName(path), LinkAtName::followed,
                                                                     destination)) {
        reached.error = failure->error;
        reached.linkRefused = destination.linkRefused;
        return reached;
    }
    reached.descriptor.reset(::openat(destination.folder.get(), destination.name.constData(), flags | O_NOFOLLOW));
    if (!reached.descriptor.isValid())
        reached.error = errno;
    return reached;
}

void removeWriteLeftovers(const QString& folder)
{
    const UniqueFileDescriptor opened(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.isValid())
        removeLeftovers(opened.get(), QByteArray());
}

} // namespace tarnova
