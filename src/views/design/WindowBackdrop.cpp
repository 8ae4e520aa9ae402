/*
 * Paints a window's background from back to front: a corner-to-corner gradient, the glows, then
 * the halftone dots. Both items read their colours from the shared Appearance on each paint and
 * repaint when its dark setting changes. paintDots fills with a cached tile where the painter's
 * transform allows it and otherwise draws each dot; both ways rest on the same three dot measures,
 * so a change to the grid must hold for both.
 */
#include "WindowBackdrop.h"

#include "Appearance.h"

#include <QCache>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace tarnova {

namespace {

constexpr double dotSize = 2, dotPitch = 9, dotInset = 4;

QColor transparentOf(QColor color)
{
    // Fading to the same colour keeps the glow's edge from greying.
    color.setAlphaF(0);
    return color;
}

void followAppearance(QQuickPaintedItem* item)
{
    item->setAcceptedMouseButtons(Qt::NoButton);
    // A painted item keeps its last picture until update() is called, so without this the old
    // colours would stay. The item is the connection's context, which ends the connection with it.
    QObject::connect(&Appearance::shared(), &Appearance::isDarkChanged, item, [item] { item->update(); });
}

} // namespace

QList<BackdropGlow> backdropGlows(const QSizeF& size)
{
    // The second and third centres are measured from the right edge, and the third from the bottom
    // too, so they move as the window is resized: at a width of 1200 they lie at x 1050 and 700.
    return {
        {ColorToken::backdropGlowTerracotta, QPointF(150, 330), 230},
        {ColorToken::backdropGlowAmber, QPointF(size.width() - 150, 130), 210},
        {ColorToken::backdropGlowSage, QPointF(size.width() - 500, size.height() - 120), 240},
    };
}

void forEachHalftoneDot(const QSizeF& size, const std::function<void(QPointF)>& dot)
{
    if (size.height() <= dotInset)
        return;
    // The bounds are exclusive: a 20 by 20 area gets dots at 4 and 13 each way, four in all, and
    // the next at 22 falls outside.
    for (double y = dotInset; y < size.height(); y += dotPitch)
        for (double x = dotInset; x < size.width(); x += dotPitch)
            dot(QPointF(x, y));
}

HalftoneTexture::HalftoneTexture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    followAppearance(this);
}

void HalftoneTexture::paintDotsOneByOne(QPainter* painter, const QSizeF& size, const QColor& color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    forEachHalftoneDot(size, [painter](QPointF origin) {
        painter->drawEllipse(QRectF(origin, QSizeF(dotSize, dotSize)));
    });
    painter->restore();
}

QImage HalftoneTexture::dotTile(const QColor& color, qreal scale)
{
    // A window-sized texture holds some fifteen thousand dots; drawing each
    // antialiased dot costs far more than filling with one pitch drawn once.
    // Only a pitch of whole pixels repeats where its dots would fall; at
    // fractional scales the rasteriser places the dots of a longer tile
    // visibly otherwise, so those keep drawing dot by dot.
    const qreal pitch = dotPitch * scale;
    // At scale 2 the pitch is 18 pixels and a tile is made; at 1.25 it is 11.25 and the caller
    // gets a null image.
    if (std::abs(pitch - std::round(pitch)) > 1e-6)
        return {};

    // One cache per thread, so painting off the GUI thread needs no lock.
    thread_local QCache<QString, QImage> tiles(16);
    const QString key = QStringLiteral("%1/%2").arg(color.name(QColor::HexArgb)).arg(scale);
    if (const QImage* held = tiles.object(key))
        return *held;
    const int side = static_cast<int>(std::lround(pitch));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter tilePainter(&tile);
    tilePainter.scale(scale, scale);
    // An area of one pitch holds just the dot at (4, 4); at scale 2 it covers pixels 8 to 11 of an
    // 18-pixel tile.
    paintDotsOneByOne(&tilePainter, QSizeF(dotPitch, dotPitch), color);
    tilePainter.end();
    tiles.insert(key, new QImage(tile));
    return tile;
}

void HalftoneTexture::paintDots(QPainter* painter, const QSizeF& size, const QColor& color)
{
    if (size.width() <= dotInset || size.height() <= dotInset)
        return;
    // The tile stands in only where it lands on whole pixels unturned.
    const QTransform device = painter->deviceTransform();
    const qreal scale = device.m11();
    const auto whole = [](qreal value) { return std::abs(value - std::round(value)) < 1e-6; };
    // Rotation, mirroring, unequal scales or an offset between pixels all lead to drawing dot by
    // dot.
    const QImage tile = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale
                                && whole(device.dx()) && whole(device.dy())
                            ? dotTile(color, scale)
                            : QImage();
    if (tile.isNull()) {
        paintDotsOneByOne(painter, size, color);
        return;
    }
    // Up to the last dot drawn in each direction, whole pixels, and nothing of the next.
    const auto extent = [scale](qreal length) {
        // Matches the exclusive bound of forEachHalftoneDot: a length of 20 or 22 gives a last dot
        // at 13, so at scale 1 the fill ends at 15.
        const qreal lastDot = dotInset + std::ceil((length - dotInset) / dotPitch - 1) * dotPitch;
        // The small subtraction keeps a rounding error from adding a pixel.
        return static_cast<int>(std::ceil((lastDot + dotSize) * scale - 1e-6));
    };
    const QPoint origin(static_cast<int>(std::lround(device.dx())), static_cast<int>(std::lround(device.dy())));
    QBrush brush(tile);
    // A texture brush repeats from the device's origin, so it is shifted to the item's origin to
    // keep the first dot 4 points in.
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    painter->save();
    // Tile, origin and extent are already in device pixels; the item's transform would apply a
    // second time.
    painter->resetTransform();
    painter->fillRect(QRect(origin, QSize(extent(size.width()), extent(size.height()))), brush);
    painter->restore();
}

void HalftoneTexture::paint(QPainter* painter)
{
    paintDots(painter, size(), Appearance::shared().color(ColorToken::halftoneDot));
}

WindowBackdrop::WindowBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    followAppearance(this);
    // Promises that paint covers the whole item, which the base gradient does; keep that fill if
    // the layers change.
    setOpaquePainting(true);
}

void WindowBackdrop::paint(QPainter* painter)
{
    const Appearance& appearance = Appearance::shared();
    const QRectF area(QPointF(0, 0), size());
    painter->setRenderHint(QPainter::Antialiasing);

    QLinearGradient base(area.topLeft(), area.bottomRight());
    base.setColorAt(0, appearance.color(ColorToken::backdropStart));
    base.setColorAt(0.55, appearance.color(ColorToken::backdropMiddle));
    base.setColorAt(1, appearance.color(ColorToken::backdropEnd));
    painter->fillRect(area, base);

    painter->setPen(Qt::NoPen);
    for (const BackdropGlow& glow : backdropGlows(size())) {
        const QColor color = appearance.color(glow.color);
        QRadialGradient gradient(glow.centre, glow.radius);
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, transparentOf(color));
        painter->setBrush(gradient);
        // The ellipse ends where the gradient reaches full transparency, so no rim shows.
        painter->drawEllipse(glow.centre, glow.radius, glow.radius);
    }

    HalftoneTexture::paintDots(painter, size(), appearance.color(ColorToken::halftoneDot));
}

} // namespace tarnova
