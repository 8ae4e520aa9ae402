#include "MaintenanceFileOperations.h"

#include "FolderWalk.h"

#include "installed/DirectoryListing.h"
#include "support/UniqueFileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnova {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Space on disk rather than the length: what a clean-up gives back.
qint64 allocatedBytes(const struct stat& status)
{
    return static_cast<qint64>(status.st_blocks) * 512;
}

// Removes everything below the open folder; true when all of it went.
bool removeEntriesOf(int folder)
{
    bool removedAll = true;
    const auto note = [&removedAll](int result) {
        if (result != 0 && errno != ENOENT)
            removedAll = false;
    };
    const FolderWalkVisitor removal{
        .entry = [&note](int parent, const char* name, const struct stat&) { note(::unlinkat(parent, name, 0)); },
        .leftFolder = [&note](int parent, const char* name) { note(::unlinkat(parent, name, AT_REMOVEDIR)); },
        .missed = [&removedAll] { removedAll = false; },
    };
    return walkFolder(folder, removal) && removedAll;
}

bool isHexadecimal(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The home folder and every folder above it, as the files they are, so that
// a link or a second spelling of one of them is known too. The root is
// always among them.
QList<std::pair<dev_t, ino_t>> homeAndAbove(const QString& homeFolder)
{
    QList<std::pair<dev_t, ino_t>> folders;
    QStringList spellings{QStringLiteral("/")};
    if (QDir::isAbsolutePath(homeFolder))
        spellings << QDir::cleanPath(homeFolder) << QFileInfo(homeFolder).canonicalFilePath();
    for (QString path : spellings) {
        while (!path.isEmpty()) {
            struct stat status {};
            if (::stat(QFile::encodeName(path).constData(), &status) == 0)
                folders.append({status.st_dev, status.st_ino});
            const QString parent = QFileInfo(path).path();
            path = parent == path ? QString() : parent;
        }
    }
    return folders;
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
    if (!descriptor.isValid())
        return 0;
    qint64 total = 0;
    const FolderWalkVisitor measurement{
        .entry = [&total](int, const char*, const struct stat& status) {
            if (S_ISREG(status.st_mode))
                total += allocatedBytes(status);
        },
        .leftFolder = {},
        .missed = {},
    };
    walkFolder(descriptor.get(), measurement);
    return total;
}

bool isRemovableFolderPath(const QString& folder)
{
    // A relative path would be read against whatever the working folder is.
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) != QLatin1String("/")
        && QFileInfo(folder).canonicalFilePath() != QLatin1String("/");
}

bool isHomebrewCacheEntry(int folder, const QByteArray& name)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(status.st_mode))
        return name == "downloads" || name == "Cask" || name == "api" || name == "bootsnap";
    const qsizetype separator = name.indexOf("--");
    if (S_ISLNK(status.st_mode))
        return separator > 0 && separator + 2 < name.size();
    // The SHA-256 of the download's address, in hexadecimal.
    return S_ISREG(status.st_mode) && separator == 64 && isHexadecimal(QByteArrayView(name).first(64))
        && name.size() > 66;
}

FolderRemoval emptyHomebrewCache(const QString& folder, const QString& homeFolder)
{
    if (!isRemovableFolderPath(folder))
        return FolderRemoval::refused;
    // Everything below goes through this descriptor: the folder judged is the folder emptied.
    const UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), folderFlags));
    struct stat status {};
    if (!descriptor.isValid() || ::fstat(descriptor.get(), &status) != 0)
        return FolderRemoval::failed;
    if (homeAndAbove(homeFolder).contains(std::pair(status.st_dev, status.st_ino)))
        return FolderRemoval::refused;
    const std::optional<QList<QByteArray>> entries = folderEntryNames(descriptor.get());
    if (!entries)
        return FolderRemoval::failed;
    if (entries->isEmpty())
        return FolderRemoval::removed;
    const bool homebrews = std::any_of(entries->begin(), entries->end(), [&descriptor](const QByteArray& name) {
        return isHomebrewCacheEntry(descriptor.get(), name);
    });
    if (!homebrews)
        return FolderRemoval::refused;
    return removeEntriesOf(descriptor.get()) ? FolderRemoval::removed : FolderRemoval::failed;
}

bool removeFolderContents(const QString& folder)
{
    if (!isRemovableFolderPath(folder))
        return false;
    const UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), folderFlags));
    return descriptor.get() >= 0 && removeEntriesOf(descriptor.get());
}

} // namespace tarnova
