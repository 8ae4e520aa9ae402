/*
 * Answers questions about single paths with one or two system calls each, caching nothing, so an
 * answer holds only for the moment it was asked. An empty path counts as missing throughout.
 * Existence, kind and size follow symbolic links, whereas dates describe the link itself. The only
 * state is the home folder, fixed at construction.
 */
#include "FileManager.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

FileManager::FileManager() : FileManager(QDir::homePath()) {}

FileManager::FileManager(QString homeDirectory) : homeDirectory_(std::move(homeDirectory)) {}

const FileManager& FileManager::defaultManager()
{
    // Built on first use; the language makes this initialisation happen once even when several
    // threads arrive together.
    static const FileManager manager;
    return manager;
}

std::shared_ptr<const FileManager> FileManager::sharedDefaultManager()
{
    // Aliases the process-wide manager without owning it.
    return std::shared_ptr<const FileManager>(std::shared_ptr<void>(), &defaultManager());
}

bool FileManager::fileExists(const QString& path) const
{
    struct stat info;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool FileManager::directoryExists(const QString& path) const
{
    struct stat info;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileManager::isExecutableFile(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    // Folders are ruled out separately because their execute permission means that they may be
    // entered, which access would also accept.
    return ::stat(native.constData(), &info) == 0 && !S_ISDIR(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

std::optional<FileDates> FileManager::fileDates(const QString& path) const
{
    return fileDatesAt(AT_FDCWD, path, path);
}

// The unnamed path is not needed here, since descriptor and name locate the item; an override
// still receives it.
std::optional<FileDates> FileManager::fileDatesAt(int folderDescriptor, const QString& name, const QString&) const
{
    if (name.isEmpty())
        return std::nullopt;
    struct statx info;
    if (::statx(folderDescriptor, QFile::encodeName(name).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_MTIME | STATX_BTIME, &info)
        != 0)
        return std::nullopt;
    const auto date = [](const struct statx_timestamp& stamp) {
        // Rounded down to milliseconds: 5 s and 250000000 ns become 5250.
        return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
    };
    FileDates dates;
    // statx can succeed without delivering every requested field, so the returned mask decides
    // which dates are set.
    if (info.stx_mask & STATX_BTIME)
        dates.creationDate = date(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        dates.contentModificationDate = date(info.stx_mtime);
    return dates;
}

std::optional<qint64> FileManager::fileSize(const QString& path) const
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return static_cast<qint64>(info.st_size);
}

} // namespace tarnova
