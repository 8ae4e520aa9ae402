/*
 * Handles rounded shapes for hit testing and for painting. RoundedHitShape answers Qt Quick's
 * contains() through roundedRectContains, with its own size and radius. CapsuleBar fills a bar
 * clipped to a capsule as large as the item; its setters share one signal, which the constructor
 * ties to update(), so a real change of value schedules a repaint and a repeated one does nothing.
 */
#include "CapsuleShapes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarnova {

bool roundedRectContains(const QSizeF& size, qreal radius, const QPointF& point)
{
    if (point.x() < 0 || point.y() < 0 || point.x() > size.width() || point.y() > size.height())
        return false;
    const qreal limit = std::min(size.width(), size.height()) / 2;
    // The cap at half the shorter side also keeps the clamps below valid, since their lower bound
    // may not exceed the upper.
    const qreal r = radius < 0 ? limit : std::min(radius, limit);
    // Only the corner squares can lie outside the shape.
    const qreal cx = std::clamp(point.x(), r, size.width() - r);
    // (cx, cy) is the nearest point of the inner rectangle on which the corner circles are
    // centred. With size 100 by 40 and a negative radius, r is 20; the point (5, 5) clamps to (20,
    // 20), about 21.2 away, and so lies outside.
    const qreal cy = std::clamp(point.y(), r, size.height() - r);
    return std::hypot(point.x() - cx, point.y() - cy) <= r;
}

void RoundedHitShape::setRadius(qreal radius)
{
    if (radius == radius_)
        return;
    radius_ = radius;
    Q_EMIT radiusChanged();
}

bool RoundedHitShape::contains(const QPointF& point) const
{
    return roundedRectContains(size(), radius_, point);
}

CapsuleBar::CapsuleBar(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &CapsuleBar::changed, this, [this] { update(); });
}

void CapsuleBar::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT changed();
}

void CapsuleBar::setBarX(qreal x)
{
    if (x == barX_)
        return;
    barX_ = x;
    Q_EMIT changed();
}

void CapsuleBar::setBarWidth(qreal width)
{
    if (width == barWidth_)
        return;
    barWidth_ = width;
    Q_EMIT changed();
}

void CapsuleBar::setRoundedBar(bool rounded)
{
    if (rounded == roundedBar_)
        return;
    roundedBar_ = rounded;
    Q_EMIT changed();
}

void CapsuleBar::paint(QPainter* painter)
{
    if (barWidth_ <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), size());
    const qreal corner = std::min(area.width(), area.height()) / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(area, corner, corner);
    // The clip must be set before the fill: the bar may start left of the item or run past its
    // right end, and only the part within the capsule shows.
    painter->setClipPath(capsule);
    const QRectF bar(barX_, 0, barWidth_, area.height());
    if (roundedBar_) {
        QPainterPath rounded;
        const qreal barCorner = std::min(bar.width(), bar.height()) / 2;
        rounded.addRoundedRect(bar, barCorner, barCorner);
        painter->fillPath(rounded, color_);
    } else {
        painter->fillRect(bar, color_);
    }
}

} // namespace tarnova
