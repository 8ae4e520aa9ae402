#include "FileReplacement.h"

#include "FileDescriptorWriting.h"
#include "UniqueFileDescriptor.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

namespace {

// Links followed before the path counts as a loop, as the system itself does.
constexpr int linkLimit = 40;
// Room for the new file's prefix and suffix within the system's name limit.
constexpr qsizetype keptNameBytes = 200;
// A new file's name is "." + the kept name + "." + a random 64-bit number in
// base 36 (at most 13 digits) + ".new".
constexpr qsizetype randomPartBytes = 13;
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
std::optional<FileReplacementFailure> follow(const QByteArray& path, Destination& destination)
{
    PathParts parts = partsOf(path);
    destination.pathFolder = parts.folder;
    destination.folderText = parts.folder;
    destination.folder = openFolder(AT_FDCWD, parts.folder);
    if (!destination.folder.isValid())
        return FileReplacementFailure{Step::create, errno, QFile::decodeName(parts.folder)};
    ::fstat(destination.folder.get(), &destination.pathFolderStatus);
    for (int links = 0;; ++links) {
        const std::optional<QByteArray> text = linkText(destination.folder.get(), parts.name);
        if (!text)
            break;
        if (links == linkLimit)
            return FileReplacementFailure{Step::create, ELOOP, destination.shownFolder()};
        const PathParts target = partsOf(*text);
        if (text->contains('/')) {
            destination.folderText = text->startsWith('/') ? target.folder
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
    return newFilePrefix(name) + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + newFileSuffix;
}

bool isNewFileName(QByteArrayView entry, QByteArrayView prefix)
{
    if (!entry.startsWith(prefix) || !entry.endsWith(newFileSuffix))
        return false;
    const QByteArrayView random = entry.sliced(prefix.size()).chopped(qsizetype(std::size(newFileSuffix)) - 1);
    if (random.isEmpty() || random.size() > randomPartBytes)
        return false;
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Removes what an earlier write to `name` that was cut off left in the
// folder: regular files of this user under the exact name of a new file that
// no write holds any longer. Links are never followed; whatever cannot be
// told for sure stays.
void removeLeftovers(int folder, const QByteArray& name)
{
    UniqueFileDescriptor listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listed.isValid() ? ::fdopendir(listed.get()) : nullptr;
    if (!entries)
        return;
    listed.release();
    const QByteArray prefix = newFilePrefix(name);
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

// Writes the new file whole; `replaced` is the file it replaces, if any,
// whose permissions it takes.
std::optional<FileReplacementFailure> fill(NewFile& file, QByteArrayView bytes, const struct stat* replaced)
{
    if (replaced && ::fchmod(file.descriptor(), replaced->st_mode & 07777) != 0)
        return FileReplacementFailure{Step::create, errno};
    errno = 0;
    if (!writeAllBytes(file.descriptor(), bytes))
        return FileReplacementFailure{Step::write, errno != 0 ? errno : EIO};
    // A file system that runs out of room may say so only when the data
    // reaches the disk; until then the old file must stay.
    if (::fsync(file.descriptor()) != 0 && errno != EINVAL)
        return FileReplacementFailure{Step::write, errno};
    return std::nullopt;
}

std::optional<FileReplacementFailure> replaceAt(const Destination& destination, QByteArrayView bytes,
                                                mode_t newFileMode)
{
    const int folder = destination.folder.get();
    const QByteArray& name = destination.name;
    if (name.isEmpty() || name == "." || name == "..")
        return FileReplacementFailure{Step::rename, EISDIR};
    struct stat existing {};
    const bool exists = ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return FileReplacementFailure{Step::rename, EISDIR};
    // A file its owner made read-only stays as it is, as an editor leaves it.
    if (exists && ::faccessat(folder, name.constData(), W_OK, AT_EACCESS) != 0)
        return FileReplacementFailure{Step::write, errno};
    removeLeftovers(folder, name);

    const mode_t mode = exists ? existing.st_mode & 0777 : newFileMode;
    const struct stat* replaced = exists ? &existing : nullptr;
    {
        NewFile file(folder, name);
        if (file.createUnnamed(mode) == 0) {
            if (std::optional<FileReplacementFailure> failure = fill(file, bytes, replaced))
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
    if (std::optional<FileReplacementFailure> failure = fill(file, bytes, replaced))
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

std::optional<FileReplacementFailure> replaceFile(const QString& path, QByteArrayView bytes, mode_t newFileMode)
{
    Destination destination;
    if (std::optional<FileReplacementFailure> failure = follow(QFile::encodeName(path), destination))
        return failure;
    std::optional<FileReplacementFailure> failure = replaceAt(destination, bytes, newFileMode);
    if (failure)
        failure->folder = destination.shownFolder();
    return failure;
}

} // namespace tarnova
