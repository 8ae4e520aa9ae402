#include "MaintenanceFileOperations.h"

#include "FolderWalk.h"
#include "HomebrewCacheCleanUp.h"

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

// Removes everything below the open folder; true when all of it went.
bool removeEntriesOf(int folder, const FileSystemIdentifying& fileSystems)
{
    bool removedAll = true;
    const auto note = [&removedAll](int result) {
        if (result != 0 && errno != ENOENT)
            removedAll = false;
    };
    const FolderWalkVisitor removal{
        .entry = [&note](int parent, const char* name, const struct stat&) { note(::unlinkat(parent, name, 0)); },
        .enteredFolder = {},
        .leftFolder = [&note](int parent, const char* name) { note(::unlinkat(parent, name, AT_REMOVEDIR)); },
        .missed = [&removedAll](int) { removedAll = false; },
        .otherFileSystem = [&removedAll](int, const char*, const struct stat&) { removedAll = false; },
    };
    return walkFolder(folder, removal, fileSystems) && removedAll;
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
    const UniqueFileDescriptor cache(::open(QFile::encodeName(cacheDirectory).constData(), folderFlags));
    for (const QString& folder : {cacheDirectory + QStringLiteral("/Cask"), cacheDirectory}) {
        const std::optional<QList<detail::DirectoryEntry>> entries = detail::listDirectory(folder, true);
        if (!entries)
            continue;
        const bool top = folder == cacheDirectory;
        for (const detail::DirectoryEntry& entry : *entries) {
            if (detail::pathExtension(entry.name) == QLatin1String("json")
                || entry.name.contains(QLatin1String("bottle_manifest")))
                continue;
            // Beside the cache's own links the user may keep links of theirs.
            if (top && !isHomebrewCacheLink(cache.get(), QFile::encodeName(entry.name)))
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

qint64 measureDirectorySize(const QString& folder, const FileSystemIdentifying& fileSystems)
{
    const UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), folderFlags));
    if (!descriptor.isValid())
        return 0;
    return bytesBelow(descriptor.get(), fileSystems);
}

bool isRemovableFolderPath(const QString& folder)
{
    // A relative path would be read against whatever the working folder is.
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) != QLatin1String("/")
        && QFileInfo(folder).canonicalFilePath() != QLatin1String("/");
}

bool removeFolderContents(const QString& folder, const FileSystemIdentifying& fileSystems)
{
    if (!isRemovableFolderPath(folder))
        return false;
    const UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), folderFlags));
    return descriptor.get() >= 0 && removeEntriesOf(descriptor.get(), fileSystems);
}

} // namespace tarnova
