#include "CaskIconLoader.h"

#include "CaskActionsModel.h"
#include "CaskViewServices.h"

#include "catalog/ImageCacheService.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace tarnova {

CaskIconContent caskIconContent(bool hasImage, bool isCommandLineOnly, bool didResolve)
{
    if (hasImage)
        return CaskIconContent::image;
    if (isCommandLineOnly)
        return CaskIconContent::commandLine;
    return didResolve ? CaskIconContent::generic : CaskIconContent::loading;
}

namespace {

int inFlight = 0;

} // namespace

CaskIconLoader::CaskIconLoader(QObject* parent) : QObject(parent) {}

CaskIconLoader::~CaskIconLoader()
{
    dropLoad();
}

int CaskIconLoader::loadsInFlight()
{
    return inFlight;
}

void CaskIconLoader::setServices(CaskViewServices* services)
{
    if (services == services_)
        return;
    services_ = services;
    Q_EMIT servicesChanged();
    load();
}

void CaskIconLoader::setCask(const QVariant& value)
{
    QmlValue<Cask> cask;
    cask.assign(value);
    if (!item())
        take(cask.value());
}

void CaskIconLoader::setItem(CaskItemModel* item)
{
    if (item_.follow(this, item, [this] { take(item_.item()->caskValue()); }))
        Q_EMIT itemChanged();
}

void CaskIconLoader::take(const std::optional<Cask>& cask)
{
    const bool sameToken = cask && cask_ && cask->token == cask_->token;
    if (!cask_.assign(cask))
        return;
    Q_EMIT caskChanged();
    // Another cask's image would stand beside this cask's name for as long as
    // its load waits its turn. Cleared quietly, so that an icon in memory,
    // which the load below answers at once, replaces it without the spinner
    // showing in between.
    if (!sameToken)
        forget();
    load();
    Q_EMIT changed();
}

CaskIconLoader::Content CaskIconLoader::content() const
{
    const bool commandLine = cask_ && cask_->isCommandLineOnly();
    return static_cast<Content>(caskIconContent(image_.has_value(), commandLine, didResolve_));
}

void CaskIconLoader::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
    if (!shown_ && loading_) {
        // Shown again, the view asks again.
        dropLoad();
        loadedToken_.clear();
    }
    load();
}

void CaskIconLoader::forget()
{
    dropLoad();
    loadedToken_.clear();
    image_.reset();
    didResolve_ = false;
}

void CaskIconLoader::dropLoad()
{
    if (!loading_)
        return;
    ++request_;
    std::exchange(loading_, std::nullopt)->cancel();
}

void CaskIconLoader::componentComplete()
{
    complete_ = true;
    load();
}

void CaskIconLoader::load()
{
    if (!complete_ || !shown_ || !cask_ || !services_ || cask_->token == loadedToken_)
        return;
    // Keyed by the token: a redraw with the same cask starts nothing.
    loadedToken_ = cask_->token;
    if (didResolve_) {
        didResolve_ = false;
        Q_EMIT changed();
    }
    dropLoad();
    loading_ = CancellationToken();
    run(this, *cask_, ++request_, *loading_);
}

QCoro::Task<> CaskIconLoader::run(QPointer<CaskIconLoader> loader, Cask cask, quint64 request,
                                  CancellationToken cancellation)
{
    ++inFlight;
    std::optional<QImage> image;
    if (ImageCacheService* cache = loader->services_ ? loader->services_->imageCache() : nullptr) {
        auto loading = cache->loadImage(std::move(cask), std::move(cancellation));
        image = co_await loading;
    }
    --inFlight;
    // A load for a token the view no longer shows is dropped.
    if (!loader || loader->request_ != request)
        co_return;
    loader->loading_.reset();
    loader->image_ = std::move(image);
    loader->didResolve_ = true;
    Q_EMIT loader->changed();
}

CaskIconImage::CaskIconImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CaskIconImage::setLoader(CaskIconLoader* loader)
{
    if (loader == loader_)
        return;
    disconnect(connection_);
    loader_ = loader;
    if (loader_)
        connection_ = connect(loader_, &CaskIconLoader::changed, this, &CaskIconImage::imageMayHaveChanged);
    Q_EMIT loaderChanged();
    update();
}

void CaskIconImage::imageMayHaveChanged()
{
    // A loader given the same cask again, or starting a load, keeps its
    // image: drawing it again would only cost the frame time.
    if ((loader_ ? loader_->image().cacheKey() : 0) != shownKey_)
        update();
}

void CaskIconImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    Q_EMIT radiusChanged();
    update();
}

void CaskIconImage::paint(QPainter* painter)
{
    const QImage image = loader_ ? loader_->image() : QImage();
    shownKey_ = image.cacheKey();
    if (image.isNull())
        return;
    const QRectF bounds = boundingRect();
    QSizeF fitted = QSizeF(image.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
    const QRectF target(bounds.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius_, radius_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // Scaled once at the device's pixel size, so a large icon is not sampled coarsely.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (fitted * ratio).toSize();
    if (scaledKey_ != image.cacheKey() || pixels != scaledPixels_) {
        scaled_ = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaledKey_ = image.cacheKey();
        scaledPixels_ = pixels;
    }
    painter->drawImage(target, scaled_);
}

} // namespace tarnova
