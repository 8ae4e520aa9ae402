/*
 * Draws the barrel from vector paths laid out in a fixed square, which paintBarrelMark scales to
 * the canvas and centres. The helpers above it only build paths, pens and colours; the painting
 * function sets the order, and since each step covers part of what lies beneath, that order is
 * part of the picture. BarrelMark is a thin Qt Quick item that passes its painter and current size
 * to the same function.
 */
#include "BarrelMark.h"

#include "DesignTokens.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tarnova {

namespace {

// The drawing is laid out in a square of 48 units.
constexpr qreal designSide = 48;

// Each token drawn here has the same light and dark value, so the false passed on chooses nothing.
QColor fixed(ColorToken token)
{
    return resolvedColor(token, false);
}

// The outline is mirrored about the centre (24, 24): x 39.7 and 8.3 both lie 15.7 from it. Move a
// point together with its mirror images, or the barrel leans.
QPainterPath bodyPath()
{
    QPainterPath path(QPointF(24, 4.5));
    path.cubicTo(QPointF(33, 4.5), QPointF(38.6, 6.4), QPointF(39.7, 13.5));
    path.cubicTo(QPointF(40.8, 20), QPointF(40.8, 28), QPointF(39.7, 34.5));
    path.cubicTo(QPointF(38.6, 41.6), QPointF(33, 43.5), QPointF(24, 43.5));
    path.cubicTo(QPointF(15, 43.5), QPointF(9.4, 41.6), QPointF(8.3, 34.5));
    path.cubicTo(QPointF(7.2, 28), QPointF(7.2, 20), QPointF(8.3, 13.5));
    path.cubicTo(QPointF(9.4, 6.4), QPointF(15, 4.5), QPointF(24, 4.5));
    path.closeSubpath();
    return path;
}

QPainterPath stavesPath()
{
    QPainterPath path(QPointF(24, 5.2));
    path.lineTo(QPointF(24, 42.8));
    path.moveTo(QPointF(14.5, 6.2));
    path.cubicTo(QPointF(11.3, 17.7), QPointF(11.3, 30.2), QPointF(14.5, 41.8));
    path.moveTo(QPointF(33.5, 6.2));
    path.cubicTo(QPointF(36.7, 17.7), QPointF(36.7, 30.2), QPointF(33.5, 41.8));
    return path;
}

QPainterPath hoopPath(QPointF from, QPointF control, QPointF to)
{
    QPainterPath path(from);
    path.quadTo(control, to);
    return path;
}

QPainterPath highlightsPath()
{
    QPainterPath path(QPointF(9.6, 22));
    path.cubicTo(QPointF(9.3, 23.2), QPointF(9.2, 24.4), QPointF(9.4, 25.6));
    path.moveTo(QPointF(11.2, 36.8));
    path.cubicTo(QPointF(11.4, 37.3), QPointF(11.6, 37.8), QPointF(11.9, 38.2));
    return path;
}

QPen pen(const QColor& color, qreal width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen made(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
    made.setMiterLimit(10);
    return made;
}

} // namespace

void paintBarrelMark(QPainter& painter, const QSizeF& size)
{
    const qreal scale = std::min(size.width(), size.height()) / designSide;
    // Returns before save(), so an empty canvas leaves nothing to restore.
    if (scale <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The offset is in canvas units, so it has to come before the scaling. A canvas of 100 by 48
    // gives scale 1 and an offset of 26, 0.
    painter.translate((size.width() - designSide * scale) / 2, (size.height() - designSide * scale) / 2);
    painter.scale(scale, scale);
    painter.setBrush(Qt::NoBrush);

    const QColor ink = fixed(ColorToken::fixedInkAlias);
    const QPainterPath body = bodyPath();
    // The halo is what stays visible of this stroke: 3.5 units reach outside the outline, and the
    // later ink stroke covers 1.3 of them, leaving 2.2 of cream.
    painter.strokePath(body, pen(fixed(ColorToken::fixedCream), 7));
    painter.fillPath(body, fixed(ColorToken::fixedTerracotta));
    painter.strokePath(body, pen(ink, 2.6));

    QPainterPath lid;
    lid.addEllipse(QRectF(13.5, 5.9, 21, 5.4));
    painter.fillPath(lid, fixed(ColorToken::fixedTerracottaDeep));
    painter.strokePath(lid, pen(ink, 1.8));

    painter.strokePath(stavesPath(), pen(ink, 1.5));

    for (const QPainterPath& hoop : {hoopPath({11.8, 16.4}, {24, 18.2}, {36.2, 16.4}),
                                     hoopPath({11.4, 31.9}, {24, 34.9}, {36.6, 31.9})}) {
        // The wide ink stroke goes first, so that the narrower sand stroke leaves a border of (7.8
        // - 4.2) / 2 = 1.8 units on each side.
        painter.strokePath(hoop, pen(ink, 7.8, Qt::RoundCap));
        painter.strokePath(hoop, pen(fixed(ColorToken::fixedSand), 4.2, Qt::RoundCap));
    }

    // The middle rivets sit on the hoops' curves, which pass halfway between the ends' height and
    // the control point: (16.4 + 18.2) / 2 = 17.3 and (31.9 + 34.9) / 2 = 33.4. If a hoop changes,
    // they must move with it.
    for (const QPointF centre : {QPointF(12, 16.5), QPointF(24, 17.3), QPointF(36, 16.5), QPointF(12, 32.2),
                                 QPointF(24, 33.4), QPointF(36, 32.2)}) {
        QPainterPath rivet;
        rivet.addEllipse(QRectF(centre - QPointF(1.3, 1.3), QSizeF(2.6, 2.6)));
        painter.fillPath(rivet, fixed(ColorToken::fixedInk));
    }

    QColor highlight(Qt::white);
    highlight.setAlphaF(0.8f);
    painter.strokePath(highlightsPath(), pen(highlight, 0.5, Qt::RoundCap));
    painter.restore();
}

BarrelMark::BarrelMark(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BarrelMark::paint(QPainter* painter)
{
    paintBarrelMark(*painter, size());
}

} // namespace tarnova
