/*
 * Paints the window background in layers: a diagonal gradient, then the glows, then a grid of
 * dots. The dot layer is a static function shared with the item that shows the texture alone, and
 * the placement of glows and dots is kept in free functions that need only a size. Colours are
 * read from the shared appearance during each paint, so both items merely ask for a repaint when
 * it turns light or dark.
 */
#include "WindowBackdrop.h"

#include "Appearance.h"

#include <QPainter>
#include <QRadialGradient>

namespace tarnova {

namespace {

// Dots start at 4, 13, 22 and so on, which leaves a gap of 7 between neighbours.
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
    // Naming the item as context ends the connection when the item is destroyed, so the lambda
    // cannot run on a dead pointer.
    QObject::connect(&Appearance::shared(), &Appearance::isDarkChanged, item, [item] { item->update(); });
}

} // namespace

// The first glow keeps its distance from the top left, the second from the right edge, and the
// third from the right and bottom edges. At 1200 by 800 they are centred at (150, 330), (1050,
// 130) and (700, 680).
QList<BackdropGlow> backdropGlows(const QSizeF& size)
{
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
    // Rows run from top to bottom. An area 20 wide and 14 high gets four dots, at 4 and 13 on both
    // axes; the lower ones cross the bottom edge, since only a dot's corner must lie inside.
    for (double y = dotInset; y < size.height(); y += dotPitch)
        for (double x = dotInset; x < size.width(); x += dotPitch)
            dot(QPointF(x, y));
}

HalftoneTexture::HalftoneTexture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    followAppearance(this);
}

void HalftoneTexture::paintDots(QPainter* painter, const QSizeF& size, const QColor& color)
{
    // The backdrop paints with the same painter, so its pen, brush and hints are put back
    // afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    forEachHalftoneDot(size, [painter](QPointF origin) {
        painter->drawEllipse(QRectF(origin, QSizeF(dotSize, dotSize)));
    });
    painter->restore();
}

void HalftoneTexture::paint(QPainter* painter)
{
    paintDots(painter, size(), Appearance::shared().color(ColorToken::halftoneDot));
}

WindowBackdrop::WindowBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    followAppearance(this);
    // Opaque painting promises that every pixel is covered, which the gradient filling the whole
    // area in paint() fulfils.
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
        // The circle has the gradient's own radius, so it ends just where the colour reaches zero
        // alpha and shows no rim.
        painter->drawEllipse(glow.centre, glow.radius, glow.radius);
    }

    HalftoneTexture::paintDots(painter, size(), appearance.color(ColorToken::halftoneDot));
}

} // namespace tarnova
