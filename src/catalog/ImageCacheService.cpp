#include "ImageCacheService.h"

#include "catalog/IconDiskCache.h"
#include "catalog/PngDecoding.h"
#include "catalog/RemoteSources.h"
#include "support/CrashReporter.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QThread>
#include <QtConcurrent>

#include <atomic>

namespace tarnova {

IconSources liveIconSources()
{
    return {RemoteSources::iconMirrorBaseURL(), RemoteSources::iconRepositoryBaseURL(),
            RemoteSources::fallbackIconArchiveBaseURL()};
}

// One network load of a token, shared by every load that asks for the same
// token while it runs. Each of those waits with its own cancellation; once
// the last of them gives up, the load is cancelled and `abandoned` runs.
class ImageCacheService::Load {
public:
    explicit Load(std::function<void(const Load&)> abandoned) : abandoned_(std::move(abandoned)) {}
    ~Load()
    {
        if (!finished_)
            finish(std::nullopt);
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

    // The load's image once it ends; none at once when `cancellation` fires first.
    static QFuture<std::optional<QImage>> answerFor(const std::shared_ptr<Load>& load,
                                                    const CancellationToken& cancellation)
    {
        auto waiter = std::make_shared<QPromise<std::optional<QImage>>>();
        waiter->start();
        const QFuture<std::optional<QImage>> answer = waiter->future();
        if (load->finished_ || cancellation.isCancelled()) {
            waiter->addResult(load->finished_ ? load->image_ : std::nullopt);
            waiter->finish();
            return answer;
        }
        load->waiters_.append(waiter);
        cancellation.whenCancelled([weakLoad = std::weak_ptr<Load>(load), weak = std::weak_ptr(waiter)] {
            const std::shared_ptr<Load> running = weakLoad.lock();
            const auto gone = weak.lock();
            if (running && gone)
                running->leave(gone);
        });
        return answer;
    }

    bool isCancelled() const { return cancellation_.isCancelled(); }
    const CancellationToken& cancellation() const { return cancellation_; }
    void setReply(QNetworkReply* reply) { reply_ = reply; }

    // Stops the request under way, every later one of this load, and its decodes not yet begun.
    void cancel()
    {
        cancellation_.cancel();
        // Ended as the event loop comes to it, rather than aborted: an
        // error the transfer's thread has already sent it would arrive after
        // the abort's own, which Qt takes for a fault of its own.
        if (reply_)
            reply_->deleteLater();
    }

    void finish(const std::optional<QImage>& image)
    {
        if (finished_)
            return;
        finished_ = true;
        image_ = image;
        // Those that gave up have left the list.
        for (const auto& waiter : std::exchange(waiters_, {})) {
            waiter->addResult(image);
            waiter->finish();
        }
    }

private:
    void leave(const std::shared_ptr<QPromise<std::optional<QImage>>>& waiter)
    {
        if (finished_ || !waiters_.removeOne(waiter))
            return;
        waiter->addResult(std::nullopt);
        waiter->finish();
        if (!waiters_.isEmpty())
            return;
        cancel();
        if (abandoned_)
            abandoned_(*this);
    }

    std::function<void(const Load&)> abandoned_;
    QList<std::shared_ptr<QPromise<std::optional<QImage>>>> waiters_;
    CancellationToken cancellation_;
    QPointer<QNetworkReply> reply_;
    std::optional<QImage> image_;
    bool finished_ = false;
};

namespace {

void report(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const Error*>(&failure))
        captureReportableError(*error, {});
}

std::optional<QUrl> addressOf(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// The smallest PNG there is: one transparent pixel.
constexpr unsigned char onePixelPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x05, 0x00, 0x01,
    0x7a, 0xa8, 0x57, 0x50, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

std::optional<QByteArray> encodePNG(const QImage& image);

// Qt 6.4 loads its image-format plugins on the first decode (and again for
// the first encode), and two threads doing that at once corrupt its heap:
// one decode and one encode on the GUI thread, before any pool thread
// does either, load them all. Done at the first load rather than at start,
// so the plugins load after the window's first frame.
void loadImageFormatsOnce()
{
    static const ImageFormatWarmUp done = warmUpImageFormats();
    Q_UNUSED(done);
}

// The highest device pixel ratio among the screens; two when there is no GUI to ask.
qreal densestPixelRatio()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 2;
}

// The size fitted into a square of `side`, at least a pixel each way; a
// smaller one as it is.
QSize fittedSize(QSize size, int side)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The image fitted into a square of `side`; a smaller one as it is.
QImage shownSize(const QImage& image, int side)
{
    const QSize fitted = fittedSize(image.size(), side);
    if (fitted == image.size())
        return image;
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool isShippedIconSize(QSize size)
{
    return size.width() <= ImageCacheService::largestWholeIconSide
        && size.height() <= ImageCacheService::largestWholeIconSide;
}

bool isSaneIconSize(QSize size)
{
    return qint64(size.width()) * size.height() <= ImageCacheService::maxIconPixels;
}

std::optional<QByteArray> encodePNG(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Whether a reply's error is the transfer's own rather than the one Qt
// derives from an HTTP status the server gave.
bool isTransferFailure(QNetworkReply::NetworkError error)
{
    const bool fromStatus = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
                             && error != QNetworkReply::ContentReSendError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return error != QNetworkReply::NoError && !fromStatus;
}

// An icon decoded on a pool thread: the image at the kept size, and with
// `encode` the PNG for the disk cache (empty when it does not encode), of
// the whole image when it is of a size makers ship, else of the kept one.
// Nothing when the data is no PNG, or one of more pixels than any icon has.
struct DecodedIcon {
    QImage image;
    QByteArray png;
};

std::optional<DecodedIcon> decodedIcon(const QByteArray& data, bool encode, int side)
{
    // Known from the header before a pixel is decoded: a few kilobytes of
    // PNG may hold an image of hundreds of megabytes. Only PNG is read: other
    // formats' readers read far past an image's declared size (an SVG parses
    // its whole unpacked text to tell its size, opens the local files it
    // names, pipes included; an icon file holds any picture under any size).
    const std::optional<QSize> declared = pngDeclaredSize(data);
    if (!declared || !isSaneIconSize(*declared))
        return std::nullopt;
    // Whole only where the disk keeps it whole; else decoded straight at the
    // kept size, which never holds the whole image, however deep.
    const bool whole = encode && isShippedIconSize(*declared);
    const std::optional<QImage> image = decodePng(data, whole ? *declared : fittedSize(*declared, side));
    if (!image)
        return std::nullopt;
    DecodedIcon decoded;
    // Encoded before the scaling, which keeps the pool's peak memory lower.
    if (encode)
        decoded.png = encodePNG(*image).value_or(QByteArray());
    decoded.image = shownSize(*image, side);
    return decoded;
}

// A flag the pool's threads can read, raised once `cancellation` fires.
std::shared_ptr<const std::atomic<bool>> flagOf(const CancellationToken& cancellation)
{
    auto flag = std::make_shared<std::atomic<bool>>(cancellation.isCancelled());
    if (!*flag)
        cancellation.whenCancelled([flag] { *flag = true; });
    return flag;
}

// The decode on the service's pool. One that has not begun by the time
// decodes stop, or its load is dropped, finishes with no result, which its
// await takes as a cancellation rather than as an icon that does not decode.
QFuture<std::optional<DecodedIcon>> decodeIcon(QThreadPool& pool, QByteArray data, bool encode, int side,
                                               std::shared_ptr<const std::atomic<bool>> stopped,
                                               const CancellationToken& cancellation)
{
    return QtConcurrent::run(&pool, [data = std::move(data), encode, side, stopped = std::move(stopped),
                                     dropped = flagOf(cancellation)](QPromise<std::optional<DecodedIcon>>& promise) {
        if (!stopped->load() && !dropped->load())
            promise.addResult(decodedIcon(data, encode, side));
    });
}

// A core is left to the window and to the global pool, over which Qt
// shares its own drawing work.
int decodeThreadCount()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

// The disk cache, or a cancellation when it is gone (the shared one ends
// with the application object).
IconDiskCache& present(const QPointer<IconDiskCache>& disk)
{
    if (!disk)
        throw CancellationError();
    return *disk;
}

QCoro::Task<> runPurge(AwaitScope& awaits, QPointer<IconDiskCache> diskCache)
{
    try {
        co_await awaits(present(diskCache).purgeGeneratedFallbacks());
    } catch (const std::exception& failure) {
        report(failure);
    }
}

} // namespace

ImageFormatWarmUp warmUpImageFormats()
{
    ImageFormatWarmUp done;
    done.decoded.loadFromData(onePixelPNG, int(sizeof onePixelPNG));
    // A picture of its own rather than the decoded one, so that a failed
    // decode does not keep the writers from loading too.
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    done.encoded = encodePNG(picture);
    return done;
}

QDateTime ImageCacheService::commandLineIconCutoff()
{
    return QDateTime::fromSecsSinceEpoch(1783598400, Qt::UTC);
}

ImageCacheService::ImageCacheService(QNetworkAccessManager* session, IconDiskCache* diskCache,
                                     SourcesProvider sources, QObject* parent)
    : QObject(parent), session_(session ? session : new QNetworkAccessManager(this)),
      diskCache_(diskCache ? diskCache : IconDiskCache::shared()), sources_(std::move(sources)),
      transferTimeout_(RemoteSources::transferTimeout),
      decodedIconSide_(decodedIconSideFor(densestPixelRatio())), readBodies_(decodeThreadCount() + 2)
{
    memoryCache_.setMaxCost(memoryByteLimit());
    decodePool_.setMaxThreadCount(decodeThreadCount());
    decodePool_.setObjectName(QStringLiteral("IconDecoding"));
    // The quit is decided as the event loop ends, well before the service
    // goes: no decode begins from then on.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [stopped = decodesStopped_] { *stopped = true; });
    runPurge(awaits_, diskCache_);
}

int ImageCacheService::decodedIconSideFor(qreal devicePixelRatio)
{
    return int(std::ceil(largestShownIconPoints * std::max<qreal>(1, devicePixelRatio)));
}

void ImageCacheService::setDecodedIconSide(int side)
{
    side = std::max(1, side);
    if (side == decodedIconSide_)
        return;
    decodedIconSide_ = side;
    // Icons of the old side would count against the new limit at their old size.
    memoryCache_.clear();
    memoryCache_.setMaxCost(memoryByteLimit());
}

qint64 ImageCacheService::memoryByteLimit() const
{
    return iconsInMemory * decodedIconSide_ * decodedIconSide_ * 4;
}

ImageCacheService::~ImageCacheService()
{
    // Loads, upgrades and clears still under way end here, while the state
    // they touch still exists; nothing would resume them once the event
    // loop has stopped. Their decodes not yet begun are dropped, and the
    // pool waits only for those under way, each bounded by its header.
    *decodesStopped_ = true;
    awaits_.end();
}

void ImageCacheService::setKnownIconTokens(KnownIconTokens provider)
{
    knownIconTokens_ = std::move(provider);
    Q_EMIT knownIconTokensChanged();
}

IconSources ImageCacheService::sources() const
{
    return sources_ ? sources_() : liveIconSources();
}

QList<QUrl> ImageCacheService::iconURLCandidates(const QString& token) const
{
    QList<QUrl> candidates;
    if (!isValidIconToken(token))
        return candidates;
    const IconSources bases = sources();
    for (const QString& base : {bases.iconMirrorBaseURL, bases.iconRepositoryBaseURL}) {
        if (const std::optional<QUrl> url = addressOf(base + token + QStringLiteral(".png")))
            candidates.append(*url);
    }
    return candidates;
}

std::optional<QUrl> ImageCacheService::fallbackArchiveURL(const QString& token) const
{
    if (!isValidIconToken(token))
        return std::nullopt;
    return addressOf(sources().fallbackIconArchiveBaseURL + token + QStringLiteral("/AppIcon.png"));
}

QCoro::Task<std::optional<QImage>> ImageCacheService::loadImage(Cask cask, CancellationToken cancellation)
{
    // On the GUI thread, before this load or the upgrade it may start decodes anywhere else.
    loadImageFormatsOnce();
    const QString token = cask.token;
    // A token that may not name a file or an address gets no icon at all.
    if (!isValidIconToken(token))
        co_return std::nullopt;
    if (const QImage* hit = memoryCache_.object(token))
        co_return *hit;

    QPointer<IconDiskCache> disk = diskCache_;
    try {
        const quint64 generation = co_await awaits_(present(disk).generation());
        const bool commandLineOnly = cask.isCommandLineOnly();
        if (commandLineOnly)
            co_await refreshLegacyCommandLineIcon(token);

        // A file that does not decode counts as no file and stays until replaced.
        std::optional<DecodedIcon> decoded;
        {
            // The body is held from its read until its decode ends.
            const DecodeAdmission::Ticket ticket = readBodies_.enter(cancellation);
            if (!co_await awaits_(ticket.admitted()))
                co_return std::nullopt;
            const std::optional<QByteArray> data = co_await awaits_(present(disk).iconData(token));
            if (data && !cancellation.isCancelled())
                decoded = co_await awaits_(
                    decodeIcon(decodePool_, *data, false, decodedIconSide_, decodesStopped_, cancellation));
        }
        if (decoded) {
            remember(token, decoded->image);
            co_await scheduleFallbackUpgrade(token, generation);
            co_return decoded->image;
        }
        if (cancellation.isCancelled())
            co_return std::nullopt;

        const std::optional<QSet<QString>> knownTokens =
            knownIconTokens_ ? knownIconTokens_() : std::optional<QSet<QString>>();
        const bool known = !knownTokens || knownTokens->contains(token);
        if (!known && commandLineOnly)
            co_return std::nullopt;
        const double missAge = known ? knownTokenMissAge : unknownTokenMissAge;
        if (co_await awaits_(present(disk).isMissFresh(token, missAge)) || cancellation.isCancelled())
            co_return std::nullopt;

        std::shared_ptr<Load> load = inFlightTasks_.value(token);
        if (!load) {
            // Dropped from the map once no load waits for it any more, so that
            // a later load of the token starts afresh; a clear may have put a
            // newer one in its place meanwhile.
            load = std::make_shared<Load>([this, token](const Load& gone) {
                if (inFlightTasks_.value(token).get() == &gone)
                    inFlightTasks_.remove(token);
            });
            inFlightTasks_.insert(token, load);
            // Runs on its own: the loads waiting for it may all give up.
            runLoad(cask, known, generation, load);
        }
        co_return co_await awaits_(Load::answerFor(load, cancellation));
    } catch (const std::exception&) {
        // A disk cache torn down under the load, the service ending, or the load dropped.
        co_return std::nullopt;
    }
}

QCoro::Task<> ImageCacheService::runLoad(Cask cask, bool known, quint64 generation, std::shared_ptr<Load> load)
{
    const QString token = cask.token;
    std::optional<QImage> image;
    try {
        image = co_await fetchIcon(std::move(cask), known, generation, load);
    } catch (const std::exception&) {
        // Waiters still get their answer below.
    }
    load->finish(image);
    // A clear may have dropped this load and a newer one taken its place.
    if (inFlightTasks_.value(token) == load)
        inFlightTasks_.remove(token);
}

QCoro::Task<std::optional<QImage>> ImageCacheService::fetchIcon(Cask cask, bool known, quint64 generation,
                                                                std::shared_ptr<Load> load)
{
    const QString token = cask.token;
    bool sawMiss = false;
    if (known) {
        for (const QUrl& url : iconURLCandidates(token)) {
            const Answer answer = co_await get(url, load, fetchedBodies_);
            if (answer.outcome == Outcome::usable)
                co_return co_await keep(answer.image, answer.png, token, generation, true);
            if (answer.outcome == Outcome::httpMiss)
                sawMiss = true;
        }
    }

    // A dropped load did not ask every source: it says nothing of the icon.
    const std::optional<QUrl> archiveURL = cask.isCommandLineOnly() ? std::nullopt : fallbackArchiveURL(token);
    if (archiveURL) {
        const Answer answer = co_await get(*archiveURL, load, fetchedBodies_);
        if (answer.outcome == Outcome::usable)
            co_return co_await keep(answer.image, answer.png, token, generation, false);
        if ((answer.outcome == Outcome::httpMiss || sawMiss) && !load->isCancelled())
            co_await markMiss(token, generation);
        co_return std::nullopt;
    }

    if (sawMiss && !load->isCancelled())
        co_await markMiss(token, generation);
    co_return std::nullopt;
}

QCoro::Task<ImageCacheService::Answer> ImageCacheService::get(QUrl url, std::shared_ptr<Load> load,
                                                             DecodeAdmission& places)
{
    const CancellationToken cancellation = load ? load->cancellation() : CancellationToken();
    // The body is held from before its fetch until its decode ends; a load
    // dropped meanwhile asks nothing.
    const DecodeAdmission::Ticket ticket = places.enter(cancellation);
    if (!co_await awaits_(ticket.admitted()) || cancellation.isCancelled())
        co_return Answer{};
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(transferTimeout_.count()));
    // No icon is that large or that slow: the limiter's abort counts as a failed transfer.
    ResponseLimiter* limiter = ResponseLimiter::get(*session_, request, iconLimits);
    const QPointer<QNetworkReply> reply = limiter->reply();
    // Still emitting finished() when the await resumes.
    const auto dropReply = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    if (load)
        load->setReply(reply);
    co_await awaits_(reply);
    if (load)
        load->setReply(nullptr);

    // A transfer that failed says nothing of whether the icon exists, even
    // after a status line arrived (a dropped connection, a cut-off body).
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransferFailure(reply->error()))
        co_return Answer{};
    if (limiter->breach() != ResponseLimitBreach::none)
        co_return Answer{};
    if (status.toInt() == 200) {
        if (std::optional<DecodedIcon> decoded = co_await awaits_(
                decodeIcon(decodePool_, limiter->takeBody(), true, decodedIconSide_, decodesStopped_, cancellation)))
            co_return Answer{Outcome::usable, std::move(decoded->image), std::move(decoded->png)};
    }
    co_return Answer{Outcome::httpMiss, {}};
}

void ImageCacheService::remember(const QString& token, const QImage& image)
{
    memoryCache_.insert(token, new QImage(image), std::max<qint64>(1, image.sizeInBytes()));
}

QCoro::Task<std::optional<QImage>> ImageCacheService::keep(QImage image, QByteArray png, QString token,
                                                           quint64 generation, bool fromIconSet)
{
    QPointer<IconDiskCache> disk = diskCache_;
    try {
        const quint64 current = co_await awaits_(present(disk).generation());
        // After a clear the image is handed back but cached nowhere.
        if (current != generation)
            co_return image;
        remember(token, image);
        if (!png.isEmpty())
            co_await awaits_(present(disk).store(png, token, generation, fromIconSet));
    } catch (const std::exception& failure) {
        report(failure);
    }
    co_return image;
}

QCoro::Task<> ImageCacheService::markMiss(QString token, quint64 generation)
{
    try {
        co_await awaits_(present(diskCache_).markMiss(token, generation));
    } catch (const std::exception& failure) {
        report(failure);
    }
}

QCoro::Task<> ImageCacheService::refreshLegacyCommandLineIcon(QString token)
{
    const bool removed = co_await awaits_(present(diskCache_).removeIconIfOlder(token, commandLineIconCutoff()));
    if (!removed)
        co_return;
    // Drop any HTTP-cached copy too, so the next request really asks the server.
    if (QAbstractNetworkCache* cache = session_->cache()) {
        for (const QUrl& url : iconURLCandidates(token))
            cache->remove(url);
    }
}

QCoro::Task<> ImageCacheService::scheduleFallbackUpgrade(QString token, quint64 generation)
{
    if (knownIconTokens_) {
        const std::optional<QSet<QString>> known = knownIconTokens_();
        if (known && !known->contains(token))
            co_return;
    }
    const bool stale = co_await awaits_(present(diskCache_).isFallbackStale(token, fallbackUpgradeAge));
    if (!stale || upgradeInFlight_.contains(token))
        co_return;
    upgradeInFlight_.insert(token);
    // Runs on its own; the caller already has the stored icon to show.
    upgradeFallbackIcon(token, generation);
}

QCoro::Task<> ImageCacheService::upgradeFallbackIcon(QString token, quint64 generation)
{
    QPointer<IconDiskCache> disk = diskCache_;
    try {
        std::optional<Answer> usable;
        for (const QUrl& url : iconURLCandidates(token)) {
            // Not in the places of the loads: the cards that show this icon
            // have it already, and the cards still waiting come first.
            Answer answer = co_await get(url, nullptr, upgradeBodies_);
            if (answer.outcome == Outcome::usable) {
                usable = std::move(answer);
                break;
            }
        }
        if (usable) {
            co_await keep(usable->image, usable->png, token, generation, true);
        } else {
            // Wait another day before the next attempt.
            co_await awaits_(present(disk).touchFallbackMarker(token, generation));
        }
    } catch (const std::exception&) {
        // A marker that vanished meanwhile needs no retry date, nor an ending service an upgrade.
    }
    upgradeInFlight_.remove(token);
}

QCoro::Task<> ImageCacheService::clearAll()
{
    // Cancelling may finish a load at once, and a finishing load edits the
    // map, so the map is emptied before any load hears of the cancel.
    const QList<std::shared_ptr<Load>> loads = inFlightTasks_.values();
    inFlightTasks_.clear();
    upgradeInFlight_.clear();
    for (const std::shared_ptr<Load>& load : loads)
        load->cancel();
    memoryCache_.clear();

    try {
        co_await awaits_(present(diskCache_).clearAll());
    } catch (const std::exception& failure) {
        report(failure);
    }
    // Loads under way may have put images there meanwhile.
    memoryCache_.clear();
}

} // namespace tarnova
