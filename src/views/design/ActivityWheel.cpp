/*
 * Draws the activity indicator's ticks in one pass, sized from the item's height, and repaints
 * when the colour changes; it does not turn by itself.
 */
#include "ActivityWheel.h"

#include <QPainter>

#include <algorithm>

namespace tarnova {

ActivityWheel::ActivityWheel(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ActivityWheel::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void ActivityWheel::paint(QPainter* painter)
{
    constexpr int ticks = 8;
    const qreal size = height();
    // The floor keeps ticks visible on small wheels: a height of 10 gives 1.3, raised to 1.5,
    // while 20 gives 2.6.
    const qreal tickWidth = std::max(1.5, size * 0.13);
    const qreal tickHeight = size * 0.3;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    for (int tick = 0; tick < ticks; ++tick) {
        painter->save();
        // Each tick hangs from the top edge and turns about the centre, the faintest first.
        painter->translate(width() / 2, size / 2);
        painter->rotate(tick * 360.0 / ticks);
        // Opacity runs from 0.2 for the first tick to 1.0 for the last. The product with 0.8 is
        // formed first, which avoids an integer division.
        painter->setOpacity(0.2 + 0.8 * tick / (ticks - 1));
        painter->drawRoundedRect(QRectF(-tickWidth / 2, -size / 2, tickWidth, tickHeight), tickWidth / 2,
                                 tickWidth / 2);
        painter->restore();
    }
}

} // namespace tarnova
