#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace tarnova {

// Whether a cask token may name icon files and icon addresses: Homebrew's
// form (lower-case letters, digits, "-", "_", "+", "@", "."), never "." or
// ".." alone. Tokens come from a downloaded document, so anything else could
// point a file name outside the icon folder or reshape an address.
bool isValidIconToken(QStringView token);

// The icon folder in the user's caches ("Tarnova/icons"); computed once.
// Empty when the platform names no caches folder: there is no disk cache then.
QString iconDiskCacheDirectory();
// The icon folder inside the given caches folder; empty without one.
QString iconDiskCacheDirectory(const QString& cachesFolder);

// The on-disk store of cask icons: per token an image, a miss marker and a
// fallback marker whose modification dates carry their ages. Every file
// operation runs in order on the cache's own thread; each call returns at
// once with a future that finishes on that thread and can be awaited from
// any thread with an event loop. Operations that may fail finish with a
// CocoaError; a cache destroyed with calls pending finishes them with a
// CancellationError. A cache without a folder reads and writes nothing.
class IconDiskCache : public QObject {
    Q_OBJECT
public:
    // Thread-safe source of "now" for marker ages and touched markers.
    using Clock = std::function<QDateTime()>;

    // The most an icon may be, read from the disk as from the network.
    static constexpr qint64 maxIconBytes = 5 * 1024 * 1024;

    explicit IconDiskCache(const QString& directory = iconDiskCacheDirectory(), Clock clock = {},
                           QObject* parent = nullptr);
    ~IconDiskCache() override;

    // The process-wide cache over iconDiskCacheDirectory(), created on first
    // use; none without an application object, so also once it is gone.
    static IconDiskCache* shared();

    QString directory() const { return directory_; }

    // Raised by every clearAll; a write carrying an older value is dropped.
    QFuture<quint64> generation();
    // The whole image file of the token; none when it cannot be read, when
    // it is no regular file (a link included) or larger than maxIconBytes.
    QFuture<std::optional<QByteArray>> iconData(const QString& token);
    // Writes the image (and a fallback marker unless it came from the icon
    // set); false without writing when the generation is not current.
    QFuture<bool> store(const QByteArray& data, const QString& token, quint64 generation, bool fromIconSet);
    // Whether a miss marker exists that is younger than maxAge seconds.
    QFuture<bool> isMissFresh(const QString& token, double maxAge);
    QFuture<void> markMiss(const QString& token, quint64 generation);
    // Whether a fallback marker exists that is at least maxAge seconds old.
    QFuture<bool> isFallbackStale(const QString& token, double maxAge);
    // Dates an existing fallback marker now; fails when there is none.
    QFuture<void> touchFallbackMarker(const QString& token, quint64 generation);
    // Drops the image and its fallback marker when the image predates `date`.
    QFuture<bool> removeIconIfOlder(const QString& token, const QDateTime& date);
    // A new generation, then an empty folder.
    QFuture<void> clearAll();
    // Once per folder: drops every image that came from the outside archive
    // and the leftovers of earlier versions.
    QFuture<void> purgeGeneratedFallbacks();

private:
    class State;
    template <typename T, typename Operation>
    QFuture<T> post(Operation operation);

    QString directory_;
    std::unique_ptr<QThread> thread_;
    QObject* actor_ = nullptr;
    std::shared_ptr<State> state_;
};

} // namespace tarnova
