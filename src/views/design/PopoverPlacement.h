#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tarnova {

// Where a popover of `size` goes so that it tells of `anchor` without covering
// it: after it, else before it, else below it, else above it, `gap` away and
// inside `bounds`. When no side has the room, the side with the most room,
// pushed inside `bounds` as far as they allow.
QPointF placeBeside(const QRectF& anchor, const QSizeF& size, const QRectF& bounds, qreal gap);

} // namespace tarnova
