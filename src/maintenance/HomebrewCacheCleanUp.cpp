#include "HomebrewCacheCleanUp.h"

#include "FolderWalk.h"
#include "MaintenanceFileOperations.h"

#include "support/UniqueFileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnova {

namespace {

constexpr int cacheFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Below the cache folder no link is followed.
constexpr int innerFolderFlags = cacheFolderFlags | O_NOFOLLOW;

// What a link or a folder itself takes counts nothing.
qint64 fileBytes(const struct stat& status)
{
    return S_ISREG(status.st_mode) ? allocatedBytes(status) : 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isHexadecimal(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// "<sha-256>--<name>": the SHA-256 of the download's address, in hexadecimal.
bool isDownloadName(QByteArrayView name)
{
    return name.size() > 66 && name.sliced(64, 2) == "--" && isHexadecimal(name.first(64));
}

// A download that brew is writing, or left unfinished.
bool isIncomplete(QByteArrayView name)
{
    return name.size() > 11 && name.endsWith(".incomplete");
}

bool isPortableRuby(QByteArrayView name)
{
    return name.startsWith("portable-ruby-") && name.endsWith(".tar.gz");
}

template <std::size_t count>
bool isOneOf(QByteArrayView name, const char* const (&names)[count])
{
    return std::any_of(std::begin(names), std::end(names), [name](const char* known) { return name == known; });
}

// The caches brew gives the build tools of a formula built from source.
bool isBuildCache(QByteArrayView name)
{
    static constexpr const char* names[] = {"cargo_cache", "gclient_cache", "glide_home", "go_cache",
                                            "go_mod_cache", "java_cache",   "npm_cache",  "pip_cache"};
    return isOneOf(name, names);
}

// An API document's own name, also while brew is still writing it.
QByteArrayView apiDocumentName(QByteArrayView name)
{
    return isIncomplete(name) ? name.chopped(11) : name;
}

// The signed documents brew keeps in "api": the formula and cask lists and
// their tap migrations. Nobody else names a file so.
bool isSignedApiDocument(QByteArrayView name)
{
    static constexpr const char* names[] = {"formula.jws.json", "cask.jws.json", "formula_tap_migrations.jws.json",
                                            "cask_tap_migrations.jws.json"};
    return isOneOf(apiDocumentName(name), names);
}

// The unsigned lists older versions of brew kept in "api". A web project may
// well have an "api/formula.json" of its own: they are brew's only beside
// its signed documents.
bool isUnsignedApiList(QByteArrayView name)
{
    return isOneOf(apiDocumentName(name), {"formula.json", "cask.json"});
}

// The name and alias lists brew derives from its documents in "api".
bool isDerivedApiList(QByteArrayView name)
{
    return isOneOf(apiDocumentName(name), {"formula_names.txt", "cask_names.txt", "formula_aliases.txt"});
}

// The documents of brew's internal API in "api/internal", one per system:
// "formula.<tag>.jws.json", "cask.<tag>.jws.json" and, from newer versions,
// "packages.<tag>.jws.json", the tag a bottle's ("arm64_sequoia",
// "x86_64_linux").
bool isInternalApiDocument(QByteArrayView name)
{
    name = apiDocumentName(name);
    constexpr QByteArrayView suffix = ".jws.json";
    if (!name.endsWith(suffix))
        return false;
    name.chop(suffix.size());
    const qsizetype dot = name.indexOf('.');
    if (dot < 0 || !isOneOf(name.first(dot), {"formula", "cask", "packages"}))
        return false;
    const QByteArrayView tag = name.sliced(dot + 1);
    return !tag.isEmpty() && std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The name of the link's target when it lies directly in the given folder;
// the target need not exist.
std::optional<QByteArray> nameLinkedInto(int folder, const char* name, const struct stat& into)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name, buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer))
        return std::nullopt;
    const QByteArray target(buffer, length);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray last = target.mid(slash + 1);
    if (slash < 0 || last.isEmpty() || last == "." || last == "..")
        return std::nullopt;
    const QByteArray parent = slash == 0 ? QByteArray("/") : target.left(slash);
    struct stat status {};
    if (::fstatat(folder, parent.constData(), &status, 0) != 0 || !sameFile(status, into))
        return std::nullopt;
    return last;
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

// The folders of the cache whose entries are judged one by one.
enum class CacheFolder { top, downloads, cask, api, apiInternal };

struct Judgement {
    enum Verdict { keep, remove, judgeEntries } verdict = keep;
    // For judgeEntries: the rules of the folder's entries.
    CacheFolder folder = CacheFolder::top;
    // For remove: whether the entry alone shows the folder to be Homebrew's
    // cache. What goes only along with something else of Homebrew's
    // (documents in "api", ".cleaned", an unfinished download of no known
    // name, what "Cask" holds, a link to no download of a known name) is
    // also what anyone else may leave in a folder so named.
    bool showsHomebrews = true;
};

enum class SweepMode {
    // Only what is Homebrew's and what is not: no sizes, nothing removed.
    look,
    measure,
    remove,
};

// One pass over the cache folder that judges each entry and, by its mode,
// measures or removes what is Homebrew's.
class CacheSweep {
public:
    CacheSweep(SweepMode mode, const FileSystemIdentifying& fileSystems) : mode_(mode), fileSystems_(fileSystems) {}

    // False when the cache folder's own entries cannot be read.
    bool run(int cache)
    {
        struct stat status {};
        if (::fstat(cache, &status) != 0)
            return false;
        fileSystem_ = fileSystems_.fileSystemOf(status);
        if (::fstatat(cache, "downloads", &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
            && !fileSystems_.liesBeyond(fileSystem_, cache, "downloads", status))
            downloads_ = status;
        if (!judgeEntriesOf(cache, CacheFolder::top))
            return false;
        // A folder with nothing else of Homebrew's is refused, so what goes
        // only along with something else counts as staying there.
        if (foundHomebrews)
            removableBytes += goingAlong_.bytes;
        else {
            left.notHomebrews.items += goingAlong_.items;
            left.notHomebrews.bytes += goingAlong_.bytes;
        }
        return true;
    }

    qint64 removableBytes = 0;
    // Something was found outside "api" that the clean-up removes.
    bool foundHomebrews = false;
    CacheLeftovers left;

private:
    // `besideSignedApi`: the folder holds brew's signed API documents.
    Judgement judge(int folder, CacheFolder rules, const QByteArray& name, const struct stat& status,
                    bool besideSignedApi) const
    {
        const bool file = S_ISREG(status.st_mode);
        const bool link = S_ISLNK(status.st_mode);
        const bool isFolder = S_ISDIR(status.st_mode);
        const auto removedIf = [](bool condition, bool showsHomebrews = true) {
            return Judgement{condition ? Judgement::remove : Judgement::keep, CacheFolder::top, showsHomebrews};
        };
        switch (rules) {
        case CacheFolder::top:
            if (isFolder) {
                if (name == "downloads")
                    return {Judgement::judgeEntries, CacheFolder::downloads};
                if (name == "Cask")
                    return {Judgement::judgeEntries, CacheFolder::cask};
                if (name == "api")
                    return {Judgement::judgeEntries, CacheFolder::api};
                return removedIf(name == "bootsnap" || isBuildCache(name));
            }
            if (file && (isDownloadName(name) || isPortableRuby(name)))
                return removedIf(true);
            if (file)
                return removedIf(name == ".cleaned" || isIncomplete(name), false);
            // A user's own link may well have "--" in its name.
            if (link && isDownloadName(name))
                return removedIf(true);
            if (link && downloads_) {
                const std::optional<QByteArray> target = nameLinkedInto(folder, name.constData(), *downloads_);
                return removedIf(target.has_value(), target && isDownloadName(*target));
            }
            return {};
        case CacheFolder::downloads:
            if (file && isDownloadName(name))
                return removedIf(true);
            return removedIf(file && isIncomplete(name), false);
        case CacheFolder::cask:
            // Links into the downloads, and the downloads themselves where
            // older Homebrew kept them: names anyone may give a file.
            return removedIf(link || (file && (name.contains("--") || isIncomplete(name))), false);
        case CacheFolder::api:
            if (isFolder && name == "internal")
                return {Judgement::judgeEntries, CacheFolder::apiInternal};
            return removedIf(file
                                 && (isSignedApiDocument(name) || isDerivedApiList(name)
                                     || (besideSignedApi && isUnsignedApiList(name))),
                             false);
        case CacheFolder::apiInternal:
            return removedIf(file && isInternalApiDocument(name), false);
        }
        return {};
    }

    bool judgeEntriesOf(int folder, CacheFolder rules)
    {
        const std::optional<QList<QByteArray>> names = folderEntryNames(folder);
        if (!names) {
            if (rules != CacheFolder::top)
                noteFailure(errno, 0);
            return false;
        }
        // Every entry is judged before any goes: a link is known as Homebrew's
        // by the folder it points into, which may go before it.
        struct Judged {
            QByteArray name;
            struct stat status;
            Judgement judgement;
        };
        QList<Judged> judged;
        for (const QByteArray& name : *names) {
            struct stat status {};
            if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    noteFailure(errno, 0);
                continue;
            }
            if (fileSystems_.liesBeyond(fileSystem_, folder, name.constData(), status)) {
                noteBeyond(status);
                continue;
            }
            judged.append({name, status, {}});
        }
        const bool besideSignedApi
            = rules == CacheFolder::api && std::any_of(judged.cbegin(), judged.cend(), [](const Judged& entry) {
                  return S_ISREG(entry.status.st_mode) && isSignedApiDocument(entry.name);
              });
        for (Judged& entry : judged)
            entry.judgement = judge(folder, rules, entry.name, entry.status, besideSignedApi);
        for (const auto& [name, status, judgement] : std::as_const(judged)) {
            switch (judgement.verdict) {
            case Judgement::keep:
                ++left.notHomebrews.items;
                if (mode_ != SweepMode::look)
                    left.notHomebrews.bytes += bytesOf(folder, name.constData(), status, false);
                break;
            case Judgement::remove:
                if (mode_ == SweepMode::remove) {
                    remove(folder, name.constData(), status);
                } else if (!judgement.showsHomebrews) {
                    // Judged once the rest of the folder has been.
                    ++goingAlong_.items;
                    if (mode_ == SweepMode::measure)
                        goingAlong_.bytes += fileBytes(status);
                } else {
                    foundHomebrews = true;
                    if (mode_ == SweepMode::measure)
                        removableBytes += bytesOf(folder, name.constData(), status, true);
                }
                break;
            case Judgement::judgeEntries:
                judgeFolder(folder, name.constData(), status, judgement.folder);
                break;
            }
        }
        return true;
    }

    // The folder's entries, judged by its rules; emptied, it goes too.
    void judgeFolder(int parent, const char* name, const struct stat& status, CacheFolder rules)
    {
        const UniqueFileDescriptor inner = open(parent, name, status, true);
        if (!inner.isValid())
            return;
        judgeEntriesOf(inner.get(), rules);
        // What stays inside keeps it; that is told already.
        if (mode_ == SweepMode::remove && ::unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOTEMPTY
            && errno != EEXIST && errno != ENOENT)
            noteFailure(errno, 0);
    }

    // The folder, unless it was swapped for another since it was looked at.
    // A folder of Homebrew's that cannot be opened is something that stays.
    UniqueFileDescriptor open(int parent, const char* name, const struct stat& status, bool homebrews)
    {
        UniqueFileDescriptor folder(::openat(parent, name, innerFolderFlags));
        struct stat opened {};
        if (!folder.isValid() || ::fstat(folder.get(), &opened) != 0 || !sameFile(opened, status)) {
            if (homebrews && (folder.isValid() || errno != ENOENT))
                noteFailure(folder.isValid() ? 0 : errno, 0);
            return {};
        }
        return folder;
    }

    // The bytes of a file, or of the files in a folder on this file system;
    // a link counts nothing. What lies below beyond the cache's mount is
    // told as staying when `tellBeyond`.
    qint64 bytesOf(int parent, const char* name, const struct stat& status, bool tellBeyond)
    {
        if (!S_ISDIR(status.st_mode))
            return fileBytes(status);
        const UniqueFileDescriptor folder = open(parent, name, status, false);
        if (!folder.isValid())
            return 0;
        return bytesBelow(folder.get(), fileSystems_, [this, tellBeyond](const struct stat& beyond) {
            if (tellBeyond)
                noteBeyond(beyond);
        });
    }

    // An entry beyond the cache's mount, which stays: on a file system of its
    // own, or bound from the cache's own.
    void noteBeyond(const struct stat& status)
    {
        ++(fileSystems_.fileSystemOf(status) == fileSystem_ ? left.mounted : left.otherFileSystem).items;
    }

    void remove(int parent, const char* name, const struct stat& status)
    {
        if (!S_ISDIR(status.st_mode)) {
            if (::unlinkat(parent, name, 0) != 0 && errno != ENOENT)
                noteFailure(errno, fileBytes(status));
            return;
        }
        const UniqueFileDescriptor folder = open(parent, name, status, true);
        if (!folder.isValid())
            return;
        makeRemovableWithin(folder.get(), status);
        const FolderWalkVisitor removal{
            .entry = [this](int inner, const char* entry, const struct stat& entryStatus) {
                if (::unlinkat(inner, entry, 0) != 0 && errno != ENOENT)
                    noteFailure(errno, fileBytes(entryStatus));
            },
            .enteredFolder = [](int descriptor, const struct stat& folderStatus) {
                makeRemovableWithin(descriptor, folderStatus);
            },
            .leftFolder = [this](int inner, const char* entry) {
                if (::unlinkat(inner, entry, AT_REMOVEDIR) != 0 && errno != ENOENT && errno != ENOTEMPTY
                    && errno != EEXIST)
                    noteFailure(errno, 0);
            },
            .missed = [this](int error) { noteFailure(error, 0); },
            .otherFileSystem = [this](int, const char*, const struct stat& beyond) { noteBeyond(beyond); },
        };
        if (!walkFolder(folder.get(), removal, fileSystems_))
            noteFailure(errno, 0);
        if (::unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
            noteFailure(errno, 0);
    }

    // Go keeps its module cache read-only; brew makes it writable before it
    // removes it, and so does this clean-up, for folders of the user's own.
    static void makeRemovableWithin(int folder, const struct stat& status)
    {
        constexpr mode_t owner = S_IRUSR | S_IWUSR | S_IXUSR;
        if ((status.st_mode & owner) != owner && status.st_uid == ::geteuid())
            ::fchmod(folder, (status.st_mode & 07777) | owner);
    }

    // Something of Homebrew's that a removal leaves; a measurement fails nothing.
    void noteFailure(int error, qint64 bytes)
    {
        if (mode_ != SweepMode::remove)
            return;
        CacheLeftover& leftover
            = error == EACCES || error == EPERM || error == EROFS ? left.notPermitted : left.notRemoved;
        ++leftover.items;
        leftover.bytes += bytes;
    }

    SweepMode mode_;
    const FileSystemIdentifying& fileSystems_;
    quint64 fileSystem_ = 0;
    std::optional<struct stat> downloads_;
    // What goes only along with something else of Homebrew's, found while
    // looking or measuring.
    CacheLeftover goingAlong_;
};

// The cache folder, open, unless it is to be left whole.
struct OpenedCache {
    UniqueFileDescriptor descriptor;
    bool leftWhole = false;
};

OpenedCache openCache(const QString& folder, const QString& homeFolder)
{
    if (!isRemovableFolderPath(folder))
        return {{}, true};
    // Everything below goes through this descriptor: the folder judged is the folder cleaned.
    UniqueFileDescriptor descriptor(::open(QFile::encodeName(folder).constData(), cacheFolderFlags));
    struct stat status {};
    if (!descriptor.isValid() || ::fstat(descriptor.get(), &status) != 0)
        return {};
    if (homeAndAbove(homeFolder).contains(std::pair(status.st_dev, status.st_ino)))
        return {{}, true};
    return {std::move(descriptor), false};
}

} // namespace

HomebrewCacheUsage measureHomebrewCache(const QString& folder, const QString& homeFolder,
                                        const FileSystemIdentifying& fileSystems)
{
    const OpenedCache cache = openCache(folder, homeFolder);
    HomebrewCacheUsage usage;
    usage.kept.wholeFolder = cache.leftWhole;
    if (!cache.descriptor.isValid())
        return usage;
    CacheSweep measurement(SweepMode::measure, fileSystems);
    if (!measurement.run(cache.descriptor.get()))
        return usage;
    usage.removableBytes = measurement.removableBytes;
    usage.kept = measurement.left;
    return usage;
}

CacheRemoval emptyHomebrewCache(const QString& folder, const QString& homeFolder,
                                const FileSystemIdentifying& fileSystems)
{
    const OpenedCache cache = openCache(folder, homeFolder);
    if (cache.leftWhole)
        return {FolderRemoval::refused, {.wholeFolder = true}};
    if (!cache.descriptor.isValid())
        return {FolderRemoval::failed, {}};
    CacheSweep look(SweepMode::look, fileSystems);
    if (!look.run(cache.descriptor.get()))
        return {FolderRemoval::failed, {}};
    if (!look.foundHomebrews && !look.left.isEmpty()) {
        // Told with sizes: the folder may have changed since it was measured,
        // and what it holds now replaces what that measurement promised.
        CacheSweep measurement(SweepMode::measure, fileSystems);
        measurement.run(cache.descriptor.get());
        return {FolderRemoval::refused, measurement.left};
    }
    CacheSweep removal(SweepMode::remove, fileSystems);
    if (!removal.run(cache.descriptor.get()))
        return {FolderRemoval::failed, removal.left};
    const bool allOfHomebrews = removal.left.notPermitted.isEmpty() && removal.left.notRemoved.isEmpty();
    return {allOfHomebrews ? FolderRemoval::removed : FolderRemoval::failed, removal.left};
}

bool isHomebrewCacheLink(int cacheFolder, const QByteArray& name)
{
    struct stat status {};
    if (::fstatat(cacheFolder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
        return false;
    if (isDownloadName(name))
        return true;
    struct stat downloads {};
    return ::fstatat(cacheFolder, "downloads", &downloads, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(downloads.st_mode)
        && nameLinkedInto(cacheFolder, name.constData(), downloads);
}

} // namespace tarnova
