#include "IconDiskCache.h"

#include "support/ApplicationLifetimeInstance.h"
#include "support/Error.h"
#include "support/FileReplacement.h"
#include "support/QueuedCall.h"
#include "support/RegularFileReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

using namespace Qt::Literals::StringLiterals;

bool isValidIconToken(QStringView token)
{
    if (token.isEmpty() || token == u"." || token == u"..")
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_'
            || u == u'+' || u == u'@' || u == u'.';
        if (!allowed)
            return false;
    }
    return true;
}

QString iconDiskCacheDirectory(const QString& cachesFolder)
{
    // A shared temporary folder would let other users plant or read icons;
    // without a caches folder of the user's own there is no disk cache.
    if (cachesFolder.isEmpty() || QDir::isRelativePath(cachesFolder))
        return {};
    return QDir::cleanPath(cachesFolder + QStringLiteral("/Tarnova/icons"));
}

QString iconDiskCacheDirectory()
{
    static const QString directory =
        iconDiskCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    return directory;
}

namespace {

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void throwErrno(int error, bool writing, const QString& path)
{
    throw CocoaError::fromErrno(error, writing, path);
}

std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat info {};
    if (::lstat(encodedPath(path).constData(), &info) != 0)
        return std::nullopt;
    const qint64 msecs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

bool itemExists(const QString& path)
{
    struct stat info {};
    return ::lstat(encodedPath(path).constData(), &info) == 0;
}

void removeIgnoringFailure(const QString& path)
{
    ::unlink(encodedPath(path).constData());
}

} // namespace

// Everything the actor owns; touched only on the cache's thread.
class IconDiskCache::State {
public:
    State(QString directory, Clock clock) : directory_(std::move(directory)), clock_(std::move(clock)) {}

    quint64 generation() const { return generation_; }

    // Whether the token names files here: without a folder there is no disk
    // cache, and nothing is read or written.
    bool names(const QString& token) const { return !directory_.isEmpty() && isValidIconToken(token); }

    std::optional<QByteArray> iconData(const QString& token) const
    {
        if (!names(token))
            return std::nullopt;
        // Whatever stands at the name is read only as a small file of its
        // own: a pipe would hold this thread, and every later call and the
        // quit with it, for good; a link may lead to a device that never ends.
        return readRegularFile(fileFor(token, ".png"_L1), maxIconBytes, FinalLink::notFollowed);
    }

    bool store(const QByteArray& data, const QString& token, quint64 generation, bool fromIconSet)
    {
        if (generation != generation_ || !names(token))
            return false;
        createDirectory();
        writeData(data, fileFor(token, ".png"_L1));
        removeIgnoringFailure(fileFor(token, ".miss"_L1));
        if (fromIconSet)
            removeIgnoringFailure(fileFor(token, ".fallback"_L1));
        else
            writeData({}, fileFor(token, ".fallback"_L1));
        return true;
    }

    bool isMissFresh(const QString& token, double maxAge) const
    {
        const std::optional<double> age = markerAge(token, ".miss"_L1);
        return age && *age < maxAge;
    }

    void markMiss(const QString& token, quint64 generation)
    {
        if (generation != generation_ || !names(token))
            return;
        createDirectory();
        writeData({}, fileFor(token, ".miss"_L1));
    }

    bool isFallbackStale(const QString& token, double maxAge) const
    {
        const std::optional<double> age = markerAge(token, ".fallback"_L1);
        return age && *age >= maxAge;
    }

    void touchFallbackMarker(const QString& token, quint64 generation)
    {
        if (generation != generation_)
            return;
        if (!names(token))
            throwErrno(ENOENT, true, token);
        const QString path = fileFor(token, ".fallback"_L1);
        const qint64 msecs = now().toMSecsSinceEpoch();
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(msecs / 1000), static_cast<long>((msecs % 1000) * 1000000)},
        };
        // The marker must already exist: utimensat creates nothing. Its age
        // is read from the name itself, never through a link.
        if (::utimensat(AT_FDCWD, encodedPath(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            throwErrno(errno, true, path);
    }

    bool removeIconIfOlder(const QString& token, const QDateTime& date)
    {
        if (!names(token))
            return false;
        const std::optional<QDateTime> modified = modificationDate(fileFor(token, ".png"_L1));
        if (!modified || !(*modified < date))
            return false;
        removeIgnoringFailure(fileFor(token, ".png"_L1));
        removeIgnoringFailure(fileFor(token, ".fallback"_L1));
        return true;
    }

    void clearAll()
    {
        // Raised before anything can fail, so that a failed clear still
        // drops every write that began before it.
        ++generation_;
        if (directory_.isEmpty())
            return;
        const QFileInfo folder(directory_);
        if (folder.isSymLink()) {
            // Remove the link itself, never what it points at.
            if (::unlink(encodedPath(directory_).constData()) != 0)
                throwErrno(errno, true, directory_);
        } else if (folder.exists() && !QDir(directory_).removeRecursively()) {
            throw CocoaError(CocoaError::fileWriteUnknown, directory_);
        }
        createDirectory();
    }

    void purgeGeneratedFallbacks()
    {
        if (directory_.isEmpty())
            return;
        createDirectory();
        removeWriteLeftovers(directory_);
        const QString marker = directory_ + QStringLiteral("/.generated-purge-done");
        if (itemExists(marker))
            return;
        const QStringList entries = listDirectory();
        const QString fallbackSuffix = QStringLiteral(".fallback");
        for (const QString& entry : entries) {
            // A hidden name with nothing before its only dot has no extension.
            if (!entry.endsWith(fallbackSuffix) || entry.size() == fallbackSuffix.size())
                continue;
            const QString token = entry.chopped(fallbackSuffix.size());
            removeIgnoringFailure(directory_ + QLatin1Char('/') + token + QStringLiteral(".png"));
            removeIgnoringFailure(directory_ + QLatin1Char('/') + entry);
        }
        removeIgnoringFailure(QFileInfo(directory_).path() + QStringLiteral("/github_owner_types.json"));
        removeIgnoringFailure(directory_ + QStringLiteral("/.tier-migration-done"));
        writeData({}, marker);
    }

private:
    QString fileFor(const QString& token, QLatin1String suffix) const
    {
        return directory_ + QLatin1Char('/') + token + suffix;
    }

    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

    std::optional<double> markerAge(const QString& token, QLatin1String suffix) const
    {
        if (!names(token))
            return std::nullopt;
        const std::optional<QDateTime> modified = modificationDate(fileFor(token, suffix));
        if (!modified)
            return std::nullopt;
        return double(modified->msecsTo(now())) / 1000.0;
    }

    void createDirectory() const
    {
        errno = 0;
        if (QDir().mkpath(directory_))
            return;
        throwErrno(errno != 0 ? errno : EIO, true, directory_);
    }

    // Replaced as every file of the program is, so no reader ever sees half
    // a file; a folder that vanished meanwhile is created once more. The
    // files are the cache's own: a link at one's name is replaced, never
    // what it leads to. Nothing waits on the disk for an icon, nor reads
    // the folder of thousands: one that a crash cut short does not decode
    // and is fetched again, and each wait held every load behind the one
    // before it. What cut-off writes left goes as the cache starts.
    void writeData(const QByteArray& data, const QString& path) const
    {
        const auto write = [&] {
            return replaceFile(path, data, 0644, LinkAtName::replaced, FileKind::cache);
        };
        std::optional<FileReplacementFailure> failure = write();
        if (failure && failure->error == ENOENT) {
            createDirectory();
            failure = write();
        }
        if (failure)
            throwErrno(failure->error, true, path);
    }

    QStringList listDirectory() const
    {
        DIR* dir = ::opendir(encodedPath(directory_).constData());
        if (!dir)
            throwErrno(errno, false, directory_);
        QStringList names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name != QLatin1String(".") && name != QLatin1String(".."))
                names.append(name);
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error != 0)
            throwErrno(error, false, directory_);
        return names;
    }

    const QString directory_;
    const Clock clock_;
    quint64 generation_ = 0;
};

IconDiskCache::IconDiskCache(const QString& directory, Clock clock, QObject* parent)
    : QObject(parent), directory_(QDir::cleanPath(directory)), thread_(std::make_unique<QThread>()),
      actor_(new QObject), state_(std::make_shared<State>(directory_, std::move(clock)))
{
    thread_->setObjectName(QStringLiteral("IconDiskCache"));
    actor_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::finished, actor_, &QObject::deleteLater);
    thread_->start();
}

IconDiskCache::~IconDiskCache()
{
    thread_->quit();
    thread_->wait();
}

IconDiskCache* IconDiskCache::shared()
{
    return applicationLifetimeInstance<IconDiskCache>([] { return new IconDiskCache(iconDiskCacheDirectory()); });
}

template <typename T, typename Operation>
QFuture<T> IconDiskCache::post(Operation operation)
{
    return postQueuedCall<T>(actor_, std::move(operation));
}

QFuture<quint64> IconDiskCache::generation()
{
    return post<quint64>([state = state_] { return state->generation(); });
}

QFuture<std::optional<QByteArray>> IconDiskCache::iconData(const QString& token)
{
    return post<std::optional<QByteArray>>([state = state_, token] { return state->iconData(token); });
}

QFuture<bool> IconDiskCache::store(const QByteArray& data, const QString& token, quint64 generation, bool fromIconSet)
{
    return post<bool>([state = state_, data, token, generation, fromIconSet] {
        return state->store(data, token, generation, fromIconSet);
    });
}

QFuture<bool> IconDiskCache::isMissFresh(const QString& token, double maxAge)
{
    return post<bool>([state = state_, token, maxAge] { return state->isMissFresh(token, maxAge); });
}

QFuture<void> IconDiskCache::markMiss(const QString& token, quint64 generation)
{
    return post<void>([state = state_, token, generation] { state->markMiss(token, generation); });
}

QFuture<bool> IconDiskCache::isFallbackStale(const QString& token, double maxAge)
{
    return post<bool>([state = state_, token, maxAge] { return state->isFallbackStale(token, maxAge); });
}

QFuture<void> IconDiskCache::touchFallbackMarker(const QString& token, quint64 generation)
{
    return post<void>([state = state_, token, generation] { state->touchFallbackMarker(token, generation); });
}

QFuture<bool> IconDiskCache::removeIconIfOlder(const QString& token, const QDateTime& date)
{
    return post<bool>([state = state_, token, date] { return state->removeIconIfOlder(token, date); });
}

QFuture<void> IconDiskCache::clearAll()
{
    return post<void>([state = state_] { state->clearAll(); });
}

QFuture<void> IconDiskCache::purgeGeneratedFallbacks()
{
    return post<void>([state = state_] { state->purgeGeneratedFallbacks(); });
}

} // namespace tarnova
