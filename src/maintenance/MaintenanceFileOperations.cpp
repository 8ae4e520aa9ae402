#include "MaintenanceFileOperations.h"

#include "installed/DirectoryListing.h"
#include "support/UniqueFileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Space on disk rather than the length: what a clean-up gives back.
qint64 allocatedBytes(const struct stat& status)
{
    return static_cast<qint64>(status.st_blocks) * 512;
}

// A copy that stays out of tools other threads start meanwhile.
int duplicate(int descriptor)
{
    return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

// The names inside an open folder, read before anything is removed from it.
// Takes over the descriptor (a duplicate, so the caller's own stays usable).
std::optional<QList<QByteArray>> entryNames(int folder)
{
    DIR* directory = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (!directory) {
        if (folder >= 0)
            ::close(folder);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(directory);
    return names;
}

// Entries are reached relative to their folder's descriptor, and folders
// are opened with O_NOFOLLOW: a folder swapped for a link while the walk
// runs makes the walk stop there instead of leaving the tree.
qint64 sizeBelow(int folder)
{
    const std::optional<QList<QByteArray>> entries = entryNames(duplicate(folder));
    if (!entries)
        return 0;
    qint64 total = 0;
    for (const QByteArray& name : *entries) {
        struct stat status {};
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode)) {
            total += allocatedBytes(status);
        } else if (S_ISDIR(status.st_mode)) {
            const UniqueFileDescriptor child(::openat(folder, name.constData(), folderFlags | O_NOFOLLOW));
            if (child.get() >= 0)
                total += sizeBelow(child.get());
        }
    }
    return total;
}

bool removeEntry(int folder, const QByteArray& name);

bool removeEntriesOf(int folder)
{
    const std::optional<QList<QByteArray>> entries = entryNames(duplicate(folder));
    if (!entries)
        return false;
    bool removedAll = true;
    for (const QByteArray& name : *entries)
        removedAll = removeEntry(folder, name) && removedAll;
    return removedAll;
}

bool removeEntry(int folder, const QByteArray& name)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
    const UniqueFileDescriptor child(::openat(folder, name.constData(), folderFlags | O_NOFOLLOW));
    if (child.get() < 0)
        return false;
    const bool emptied = removeEntriesOf(child.get());
    return ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && emptied;
}

// The size of what a cache link points at, when it points at something.
std::optional<qint64> installerBytes(const detail::DirectoryEntry& entry)
{
    // Only links count: a plain file is the download itself. (Finder aliases,
    // which the Mac's cache may also hold, do not exist on this platform.)
    if (!entry.isSymbolicLink)
        return std::nullopt;
    const QString target = QFileInfo(entry.path).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(target).constData(), &status) != 0)
        return std::nullopt;
    return allocatedBytes(status);
}

} // namespace

QList<CachedInstaller> listCachedInstallers(const QString& cacheDirectory)
{
    QList<CachedInstaller> installers;
    for (const QString& folder : {cacheDirectory + QStringLiteral("/Cask"), cacheDirectory}) {
        const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(folder, true);
        if (!entries)
            continue;
        for (const detail::DirectoryEntry& entry : *entries) {
            if (detail::pathExtension(entry.name) == QLatin1String("json")
                || entry.name.contains(QLatin1String("bottle_manifest")))
                continue;
            if (const std::optional<qint64> bytes = installerBytes(entry))
                installers.append({entry.name, *bytes});
        }
    }
    std::sort(installers.begin(), installers.end(), [](const CachedInstaller& a, const CachedInstaller& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.name < b.name;
    });
    return installers;
}

qint64 measureDirectorySize(const QString& folder)
{
    const UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), folderFlags));
    return descriptor.get() >= 0 ? sizeBelow(descriptor.get()) : 0;
}

bool isRemovableFolderPath(const QString& folder)
{
    // A relative path would be read against whatever the working folder is.
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) != QLatin1String("/")
        && QFileInfo(folder).canonicalFilePath() != QLatin1String("/");
}

bool removeFolderContents(const QString& folder)
{
    if (!isRemovableFolderPath(folder))
        return false;
    const UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), folderFlags));
    return descriptor.get() >= 0 && removeEntriesOf(descriptor.get());
}

} // namespace tarnova
