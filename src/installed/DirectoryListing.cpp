/*
 * Lists folders through open descriptors and takes paths apart as plain text. Both listing
 * functions open a descriptor and hand it to listOpenedFolder, which owns it from then on, filters
 * and sorts the entries and closes it. The path given along with a descriptor only serves to build
 * the entries' paths and is not opened again. The path helpers below never touch the disk.
 */
#include "DirectoryListing.h"

#include "support/UniqueFileDescriptor.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova::detail {

namespace {

// The entries of the folder the descriptor holds, which the listing closes.
std::optional<QList<DirectoryEntry>> listOpenedFolder(UniqueFileDescriptor folder, const QString& path,
                                                      bool includeHidden)
{
    if (!folder.isValid())
        return std::nullopt;
    DIR* directory = ::fdopendir(folder.get());
    if (!directory)
        return std::nullopt;
    // After fdopendir succeeds, closedir closes the descriptor, so it is given up here to avoid a
    // second close. On the failures above, the UniqueFileDescriptor still closes it.
    folder.release();

    const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    QList<DirectoryEntry> entries;
    while (const dirent* item = ::readdir(directory)) {
        const char* name = item->d_name;
        // "." and ".." are dropped even when hidden entries are wanted, while a name such as
        // "..data" is then kept because its third character is not the end.
        if (name[0] == '.' && (!includeHidden || name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = item->d_type;
        // Some file systems leave the kind out of the directory entry. The extra query does not
        // follow a link, and if it fails the entry counts as neither folder nor link.
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(::dirfd(directory), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        const QString decoded = QFile::decodeName(name);
        entries.append({decoded, base + decoded, type == DT_DIR, type == DT_LNK});
    }
    ::closedir(directory);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

} // namespace

UniqueFileDescriptor openFolderAt(int folder, const QString& relative)
{
    if (relative.isEmpty())
        return UniqueFileDescriptor();
    return UniqueFileDescriptor(
        ::openat(folder, QFile::encodeName(relative).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool existsAt(int folder, const QString& relative)
{
    struct stat info;
    return !relative.isEmpty() && ::fstatat(folder, QFile::encodeName(relative).constData(), &info, 0) == 0;
}

std::optional<QList<DirectoryEntry>> listDirectory(const QString& path, bool includeHidden)
{
    return listOpenedFolder(openFolderAt(AT_FDCWD, path), path, includeHidden);
}

std::optional<QList<DirectoryEntry>> listDirectoryAt(int folder, const QString& path, bool includeHidden)
{
    // A descriptor of its own, reading from the first entry, leaves the caller's as it was.
    return listOpenedFolder(UniqueFileDescriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path,
                            includeHidden);
}

QString appendingPathComponent(const QString& base, QStringView component)
{
    QString result;
    result.reserve(base.size() + component.size() + 1);
    result += base;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    result += component;
    return result;
}

std::optional<QString> pathInside(const QString& folder, const QString& name)
{
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString candidate = QDir::cleanPath(cleanFolder + QLatin1Char('/') + name);
    const QString prefix = cleanFolder.endsWith(QLatin1Char('/')) ? cleanFolder : cleanFolder + QLatin1Char('/');
    // The slash at the prefix's end keeps siblings out: with "/Applications", the name
    // "../Applications2/A.app" cleans to "/Applications2/A.app" and is refused, while
    // "Sub/../A.app" passes as "/Applications/A.app". The size test matters for the root folder,
    // where "." cleans to "/" itself. Symbolic links are not resolved.
    if (!candidate.startsWith(prefix) || candidate.size() == prefix.size())
        return std::nullopt;
    return candidate;
}

QString lastPathComponent(const QString& path)
{
    QStringView trimmed(path);
    // "/a/b//" gives "b"; a lone "/" is kept by the size test and gives an empty name.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

QStringView pathExtension(QStringView path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QStringView name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    // The result is a view into the caller's text and must not outlive it; "a.tar.gz" gives "gz".
    return name.mid(dot + 1);
}

} // namespace tarnova::detail
