#include "GlassPanelSurface.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnova {

namespace {

// One box blur pass over the alpha bytes of a row or a column.
void boxBlurLine(uchar* data, int count, int stride, int radius, std::vector<int>& scratch)
{
    if (radius <= 0 || count <= 0)
        return;
    scratch.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[static_cast<size_t>(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < count) ? scratch[static_cast<size_t>(i)] : 0;
    for (int i = 0; i < count; ++i) {
        data[i * stride] = static_cast<uchar>(sum / window);
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        if (leaving >= 0)
            sum -= scratch[static_cast<size_t>(leaving)];
        if (entering < count)
            sum += scratch[static_cast<size_t>(entering)];
    }
}

// The box width of each of the three passes that blur by `blurRadius` points.
int boxRadius(double blurRadius, qreal ratio)
{
    const double sigma = blurRadius / 2.0 * ratio;
    return static_cast<int>(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0));
}

// The image `span` pixels longer along one axis: `small` with its middle
// line (at `edge`) repeated, the part after it moved to the far end.
QImage stretched(const QImage& small, Qt::Orientation axis, int edge, int span)
{
    const int width = small.width() + (axis == Qt::Horizontal ? span : 0);
    const int height = small.height() + (axis == Qt::Vertical ? span : 0);
    QImage large(width, height, small.format());
    large.setDevicePixelRatio(small.devicePixelRatio());
    const auto from = [edge, span](int at) { return at <= edge ? at : (at <= edge + span ? edge : at - span); };
    for (int y = 0; y < height; ++y) {
        const auto* source =
            reinterpret_cast<const QRgb*>(small.constScanLine(axis == Qt::Vertical ? from(y) : y));
        auto* target = reinterpret_cast<QRgb*>(large.scanLine(y));
        if (axis == Qt::Vertical) {
            std::copy_n(source, width, target);
            continue;
        }
        std::copy_n(source, edge + 1, target);
        std::fill_n(target + edge + 1, span, source[edge]);
        std::copy(source + edge + 1, source + small.width(), target + edge + 1 + span);
    }
    return large;
}

// The blurred shadow of the panel itself, before any stretching.
QImage drawnPanelShadow(const QSizeF& itemSize, qreal margin, qreal corner, qreal ratio, const QColor& color)
{
    QImage mask((itemSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(QPointF(0, 0), itemSize).adjusted(margin, margin, -margin, -margin);
    QPainterPath panelPath;
    panelPath.addRoundedRect(panel.translated(0, GlassPanelSurface::shadowOffsetY), corner, corner);
    maskPainter.fillPath(panelPath, Qt::black);
    maskPainter.end();
    return blurredShadow(mask, GlassPanelSurface::shadowRadius, color);
}

} // namespace

QImage blurredShadow(const QImage& alphaMask, double blurRadius, const QColor& color)
{
    QImage alpha = alphaMask.convertToFormat(QImage::Format_Alpha8);
    // Three box passes of this width give a Gaussian of the wanted deviation.
    const int radius = boxRadius(blurRadius, alphaMask.devicePixelRatio());
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxBlurLine(alpha.scanLine(y), alpha.width(), 1, radius, scratch);
        for (int x = 0; x < alpha.width(); ++x)
            boxBlurLine(alpha.bits() + x, alpha.height(), static_cast<int>(alpha.bytesPerLine()), radius, scratch);
    }
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(alphaMask.devicePixelRatio());
    shadow.fill(color);
    QPainter painter(&shadow);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    alpha.setDevicePixelRatio(alphaMask.devicePixelRatio());
    painter.drawImage(QPointF(0, 0), alpha);
    return shadow;
}

QImage panelShadow(const QSizeF& itemSize, qreal margin, qreal corner, qreal ratio, const QColor& color)
{
    // A few megabytes hold the shadows of every panel size a window shows at once.
    thread_local QCache<QString, QImage> shared(16 * 1024 * 1024);
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                            .arg(itemSize.width())
                            .arg(itemSize.height())
                            .arg(margin)
                            .arg(corner)
                            .arg(ratio)
                            .arg(color.name(QColor::HexArgb));
    if (const QImage* held = shared.object(key))
        return *held;
    // Away from the corners every line across a straight side blurs alike, so
    // a wide panel (the top bar) blurs a narrow one of the same corners and
    // repeats its middle line: the same pixels for a fraction of the work.
    // The part that differs reaches past the rounded corner and the offset by
    // the three box passes, and a pixel more for the antialiased edge.
    const int edge =
        static_cast<int>(std::ceil((margin + corner + GlassPanelSurface::shadowOffsetY) * ratio)) +
        3 * boxRadius(GlassPanelSurface::shadowRadius, ratio) + 2;
    const QSize pixels = (itemSize * ratio).toSize();
    // Whole pixels cut away, so that the far side keeps its place within a pixel.
    const int spanX = std::max(0, pixels.width() - (2 * edge + 1));
    const int spanY = std::max(0, pixels.height() - (2 * edge + 1));
    QImage shadow = drawnPanelShadow(itemSize - QSizeF(spanX, spanY) / ratio, margin, corner, ratio, color);
    if (spanX > 0)
        shadow = stretched(shadow, Qt::Horizontal, edge, spanX);
    if (spanY > 0)
        shadow = stretched(shadow, Qt::Vertical, edge, spanY);
    shared.insert(key, new QImage(shadow), std::max<qsizetype>(1, shadow.sizeInBytes()));
    return shadow;
}

namespace {

void paintPanel(QPainter* painter, const QSizeF& size, const GlassPanelLook& look, qreal ratio)
{
    const qreal margin = GlassPanelSurface::shadowMargin();
    const QRectF panel = QRectF(QPointF(0, 0), size).adjusted(margin, margin, -margin, -margin);
    const qreal corner = std::min({look.radius, panel.width() / 2, panel.height() / 2});
    QPainterPath panelPath;
    panelPath.addRoundedRect(panel, corner, corner);
    painter->setRenderHint(QPainter::Antialiasing);

    // The shadow falls only outside the panel, as the surface sits on frosted glass.
    const QImage shadow = panelShadow(size, margin, corner, ratio, look.shadowColor);
    painter->save();
    QPainterPath outside;
    outside.addRect(QRectF(QPointF(0, 0), size));
    painter->setClipPath(outside.subtracted(panelPath));
    painter->drawImage(QPointF(0, 0), shadow);
    painter->restore();

    painter->fillPath(panelPath, look.surface);

    QLinearGradient edge(panel.topLeft(), panel.bottomLeft());
    QColor top = look.edgeTop, bottom = look.edgeBottom;
    top.setAlphaF(top.alphaF() * GlassPanelSurface::edgeOpacity);
    bottom.setAlphaF(bottom.alphaF() * GlassPanelSurface::edgeOpacity);
    edge.setColorAt(0, top);
    edge.setColorAt(1, bottom);
    const QRectF inset = panel.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal insetCorner = std::max<qreal>(0, corner - 0.5);
    painter->setPen(QPen(QBrush(edge), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(inset, insetCorner, insetCorner);
}

} // namespace

QImage glassPanelImage(const QSizeF& itemSize, const GlassPanelLook& look, qreal ratio)
{
    const qreal margin = GlassPanelSurface::shadowMargin();
    const QSize pixels = (itemSize * ratio).toSize();
    if (itemSize.width() <= 2 * margin || itemSize.height() <= 2 * margin || pixels.isEmpty())
        return {};
    // The panels a window shows at once, in their sizes and looks.
    thread_local QCache<QString, QImage> shared(24 * 1024 * 1024);
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6/%7/%8")
                            .arg(itemSize.width())
                            .arg(itemSize.height())
                            .arg(ratio)
                            .arg(look.radius)
                            .arg(look.surface.name(QColor::HexArgb), look.shadowColor.name(QColor::HexArgb),
                                 look.edgeTop.name(QColor::HexArgb), look.edgeBottom.name(QColor::HexArgb));
    if (const QImage* held = shared.object(key))
        return *held;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPanel(&painter, itemSize, look, ratio);
    painter.end();
    shared.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
}

GlassPanelSurface::GlassPanelSurface(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &GlassPanelSurface::changed, this, [this] { update(); });
}

template <typename T>
void GlassPanelSurface::assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT changed();
}

void GlassPanelSurface::setRadius(qreal radius) { assign(look_.radius, radius); }
void GlassPanelSurface::setSurface(const QColor& color) { assign(look_.surface, color); }
void GlassPanelSurface::setShadowColor(const QColor& color) { assign(look_.shadowColor, color); }
void GlassPanelSurface::setEdgeTop(const QColor& color) { assign(look_.edgeTop, color); }
void GlassPanelSurface::setEdgeBottom(const QColor& color) { assign(look_.edgeBottom, color); }

qreal GlassPanelSurface::shadowMargin()
{
    // Three deviations of blur below the offset shadow leave nothing visible.
    return std::ceil(shadowRadius * 1.5 + shadowOffsetY);
}

void GlassPanelSurface::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void GlassPanelSurface::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        update();
}

QSGNode* GlassPanelSurface::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    auto* imageNode = static_cast<QSGImageNode*>(node);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage image = window() ? glassPanelImage(size(), look_, ratio) : QImage();
    if (image.isNull()) {
        delete imageNode;
        shownImage_ = 0;
        return nullptr;
    }
    if (!imageNode) {
        imageNode = window()->createImageNode();
        imageNode->setOwnsTexture(true);
        shownImage_ = 0;
    }
    // Items of one size and look share the image, and the software
    // renderer's texture shares its pixels.
    if (shownImage_ != image.cacheKey()) {
        imageNode->setTexture(window()->createTextureFromImage(image));
        shownImage_ = image.cacheKey();
    }
    imageNode->setRect(boundingRect());
    imageNode->setSourceRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    // The image has the item's own pixels: drawn one to one, never filtered,
    // which would make the software renderer blend every pixel of every panel.
    imageNode->setFiltering(QSGTexture::Nearest);
    return imageNode;
}

} // namespace tarnova
