#include "PopoverPlacement.h"

#include <QList>
#include <algorithm>

namespace tarnova {
namespace {

// `start` moved so that a span of `length` from it lies inside [low, high]
// where it can; the low end wins when the span is longer than that.
qreal clampSpan(qreal start, qreal length, qreal low, qreal high)
{
    return std::max(low, std::min(start, high - length));
}

struct Side {
    QPointF position;
    // Room the popover has along the side's direction, less what it needs.
    qreal spare;
};

} // namespace

QPointF placeBeside(const QRectF& anchor, const QSizeF& size, const QRectF& bounds, qreal gap)
{
    const qreal besideY = clampSpan(anchor.top(), size.height(), bounds.top(), bounds.bottom());
    const qreal alongX = clampSpan(anchor.left(), size.width(), bounds.left(), bounds.right());
    const QList<Side> sides = {
        {{anchor.right() + gap, besideY}, bounds.right() - anchor.right() - gap - size.width()},
        {{anchor.left() - gap - size.width(), besideY}, anchor.left() - gap - bounds.left() - size.width()},
        {{alongX, anchor.bottom() + gap}, bounds.bottom() - anchor.bottom() - gap - size.height()},
        {{alongX, anchor.top() - gap - size.height()}, anchor.top() - gap - bounds.top() - size.height()},
    };
    for (const Side& side : sides) {
        if (side.spare >= 0)
            return side.position;
    }
    const Side roomiest = *std::max_element(sides.begin(), sides.end(),
                                            [](const Side& a, const Side& b) { return a.spare < b.spare; });
    return {clampSpan(roomiest.position.x(), size.width(), bounds.left(), bounds.right()),
            clampSpan(roomiest.position.y(), size.height(), bounds.top(), bounds.bottom())};
}

} // namespace tarnova
