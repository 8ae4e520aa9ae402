#pragma once

#include "catalog/Cask.h"
#include "catalog/DecodeAdmission.h"
#include "catalog/IconDiskCache.h"
#include "support/AwaitScope.h"
#include "support/CancellationToken.h"
#include "support/ResponseLimits.h"

#include <QCache>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarnova {

// Base addresses of the three icon sources.
struct IconSources {
    QString iconMirrorBaseURL;
    QString iconRepositoryBaseURL;
    // Ends with the release-tag prefix; the token and "/AppIcon.png" follow.
    QString fallbackIconArchiveBaseURL;
    bool operator==(const IconSources&) const = default;
};

// The icon sources as the user defaults name them now.
IconSources liveIconSources();

// What warming up Qt's image formats gave: a built-in one-pixel PNG
// decoded (null when that failed) and a one-pixel image encoded as PNG
// (none when that failed). Each half runs whatever the other gave.
struct ImageFormatWarmUp {
    QImage decoded;
    std::optional<QByteArray> encoded;
};

// Loads the PNG readers and writers on the calling thread, which the first
// icon load does once on the GUI thread.
ImageFormatWarmUp warmUpImageFormats();

// Gives every cask view its icon: from memory, then from the disk cache,
// then from the makers' icon set and, for applications, an outside archive.
// Used on the GUI thread only; icons are decoded on a thread pool of the
// service's own, as PNG only: other bytes are an icon that does not decode.
// Only so many bodies wait for their decode at once; a load whose caller
// gives up is dropped before its decode, and before its fetch where that has
// not begun. Once the application's event loop ends, no decode begins any more.
class ImageCacheService : public QObject {
    Q_OBJECT
public:
    using KnownIconTokens = std::function<std::optional<QSet<QString>>()>;
    using SourcesProvider = std::function<IconSources()>;

    // Views show an icon at most 61 points wide (the hero card's); icons are
    // kept at most this many points wide, in pixels of the densest screen.
    static constexpr int largestShownIconPoints = 64;
    // Icons up to this many pixels on a side, the largest that makers ship,
    // go to the disk cache whole; a larger one is decoded at the kept side
    // and kept so on the disk too.
    static constexpr int largestWholeIconSide = 1024;
    // An image of more pixels is no icon: it is refused as one that does not
    // decode, before any of it is decoded.
    static constexpr qint64 maxIconPixels = qint64(4096) * 4096;
    // The memory cache keeps this many of the most recently used icons of the kept size.
    static constexpr qint64 iconsInMemory = 500;
    // The kept side for screens of that device pixel ratio, one at the least.
    static int decodedIconSideFor(qreal devicePixelRatio);
    static constexpr double knownTokenMissAge = 900;
    static constexpr double unknownTokenMissAge = 86400;
    static constexpr double fallbackUpgradeAge = 86400;
    // A larger icon body, or a transfer still going after a minute, is
    // refused as a failed transfer.
    static constexpr qint64 maxIconBytes = IconDiskCache::maxIconBytes;
    static constexpr ResponseLimits iconLimits{maxIconBytes, std::chrono::seconds(60)};
    // Icon bodies fetched or being fetched and not yet decoded, at most: as
    // many as the session's connections to one host, each at most
    // maxIconBytes. Further fetches wait their turn.
    static constexpr int fetchedBodiesAtOnce = 6;
    // Upgrades of icons that came from the fallback archive fetch this many
    // at a time, in a lane of their own: one whose source never answers
    // holds no place that an icon on screen waits for.
    static constexpr int upgradesAtOnce = 2;
    // Icons of command-line casks stored before this instant are fetched anew.
    static QDateTime commandLineIconCutoff();

    // Starts the disk cache's one-time purge. The session must outlive the
    // service; without one it uses a session of its own. Without a disk
    // cache it uses the shared one; once that is gone, loads answer from
    // memory or with none. Without a provider the sources are read from the
    // user defaults on every use.
    explicit ImageCacheService(QNetworkAccessManager* session = nullptr, IconDiskCache* diskCache = nullptr,
                               SourcesProvider sources = {}, QObject* parent = nullptr);
    // Ends the loads, upgrades and clears under way: each answers as if
    // cancelled.
    ~ImageCacheService() override;

    // The cask's icon, or none when there is none to show. Never fails.
    // Once `cancellation` fires, the load answers none at once; the work
    // that no other load of the token waits for is dropped.
    QCoro::Task<std::optional<QImage>> loadImage(Cask cask, CancellationToken cancellation = {});
    // Forgets the loads in flight, empties the memory cache, then the disk
    // cache. Never fails; failures are reported.
    QCoro::Task<> clearAll();

    // How wide and high, in pixels, icons are kept at most; at first enough
    // for the densest screen of the running application (a device pixel
    // ratio of two without one). Changing it empties the memory cache.
    int decodedIconSide() const { return decodedIconSide_; }
    void setDecodedIconSide(int side);
    // The bytes the memory cache may hold: iconsInMemory icons of the kept side.
    qint64 memoryByteLimit() const;

    // The pool that icons decode on, which nothing else shares.
    QThreadPool& decodePool() { return decodePool_; }
    // Network loads under way, one a token.
    int networkLoadsInFlight() const { return int(inFlightTasks_.size()); }

    // The tokens for which the makers' icon set holds an icon; none while
    // that is unknown. Called afresh on every use.
    void setKnownIconTokens(KnownIconTokens provider);
    const KnownIconTokens& knownIconTokens() const { return knownIconTokens_; }

    // How long an icon transfer may make no progress before it counts as no
    // answer; RemoteSources::transferTimeout unless set.
    void setTransferTimeout(std::chrono::milliseconds timeout) { transferTimeout_ = timeout; }

    // The icon-set addresses of a token, mirror first; none for a token
    // that may not name an icon.
    QList<QUrl> iconURLCandidates(const QString& token) const;

Q_SIGNALS:
    void knownIconTokensChanged();

private:
    class Load;
    enum class Outcome { usable, httpMiss, noAnswer };
    struct Answer {
        Outcome outcome = Outcome::noAnswer;
        // The image as kept, and the PNG for the disk.
        QImage image;
        QByteArray png;
    };

    QCoro::Task<> runLoad(Cask cask, bool known, quint64 generation, std::shared_ptr<Load> load);
    QCoro::Task<std::optional<QImage>> fetchIcon(Cask cask, bool known, quint64 generation,
                                                 std::shared_ptr<Load> load);
    QCoro::Task<Answer> get(QUrl url, std::shared_ptr<Load> load, DecodeAdmission& places);
    QCoro::Task<std::optional<QImage>> keep(QImage image, QByteArray png, QString token, quint64 generation,
                                            bool fromIconSet);
    void remember(const QString& token, const QImage& image);
    QCoro::Task<> refreshLegacyCommandLineIcon(QString token);
    QCoro::Task<> scheduleFallbackUpgrade(QString token, quint64 generation);
    QCoro::Task<> upgradeFallbackIcon(QString token, quint64 generation);
    QCoro::Task<> markMiss(QString token, quint64 generation);
    std::optional<QUrl> fallbackArchiveURL(const QString& token) const;
    IconSources sources() const;

    QNetworkAccessManager* session_;
    QPointer<IconDiskCache> diskCache_;
    SourcesProvider sources_;
    QCache<QString, QImage> memoryCache_;
    QHash<QString, std::shared_ptr<Load>> inFlightTasks_;
    QSet<QString> upgradeInFlight_;
    KnownIconTokens knownIconTokens_;
    std::chrono::milliseconds transferTimeout_;
    int decodedIconSide_;
    // Every await of the service's coroutines, so that none outlives it.
    AwaitScope awaits_;
    // Set as the application quits or the service ends; the decodes that
    // have not begun by then are dropped.
    std::shared_ptr<std::atomic<bool>> decodesStopped_ = std::make_shared<std::atomic<bool>>(false);
    // Apart from the global pool, over which Qt shares the work of drawing a
    // scaled image: the window never waits behind a decode.
    QThreadPool decodePool_;
    DecodeAdmission fetchedBodies_{fetchedBodiesAtOnce};
    DecodeAdmission upgradeBodies_{upgradesAtOnce};
    // Icon files read from the disk and not yet decoded, at most one a
    // decode thread and two more.
    DecodeAdmission readBodies_;
};

} // namespace tarnova
