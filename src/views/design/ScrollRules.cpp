/*
 * Holds the scroll arithmetic and the two triggers built on it. The triggers never scroll
 * anything: they compare what the view tells them and emit requests for it to act on.
 */
#include "ScrollRules.h"

#include <algorithm>

namespace tarnova {

bool isAtTop(qreal contentY, qreal originY, qreal topMargin)
{
    return contentY - (originY - topMargin) <= 1.0;
}

bool reachesViewport(qreal itemY, qreal itemHeight, qreal viewportHeight)
{
    return itemY + itemHeight >= 0 && itemY <= viewportHeight;
}

qreal reachableOffset(qreal contentY, qreal top, qreal end)
{
    // With top 0 and end 200, an offset of 300 becomes 200, while 200.5 stays, being within one
    // point. Content shorter than the view has its end above its top, so the top wins.
    const qreal last = std::max(top, end);
    return contentY - last > 1.0 ? last : contentY;
}

void ScrollResetTrigger::setTrigger(const QVariant& trigger)
{
    if (hasTrigger_ && trigger == trigger_)
        return;
    const bool first = !hasTrigger_;
    hasTrigger_ = true;
    trigger_ = trigger;
    Q_EMIT triggerChanged();
    if (!first && !atTop())
        Q_EMIT resetRequested();
}

void ScrollResetTrigger::setPosition(qreal position)
{
    if (position == position_)
        return;
    position_ = position;
    Q_EMIT positionChanged();
}

void ScrollResetTrigger::moveTop(qreal top, qreal position)
{
    if (top == top_)
        return;
    // Must be judged against the old top, before top_ is replaced.
    const bool wasAtTop = isAtTop(position, top_, 0);
    top_ = top;
    Q_EMIT topChanged();
    if (wasAtTop && position != top_)
        Q_EMIT resetRequested();
}

void ScrollResetTrigger::setEnd(qreal end)
{
    if (end == end_)
        return;
    end_ = end;
    Q_EMIT endChanged();
}

void ScrollResetTrigger::keepWithinReach()
{
    const qreal reachable = reachableOffset(position_, top_, end_);
    if (reachable != position_)
        Q_EMIT moveRequested(reachable);
}

void RevealTrigger::setInView(bool inView)
{
    if (inView == inView_)
        return;
    inView_ = inView;
    Q_EMIT inViewChanged();
    if (inView_)
        Q_EMIT revealed();
}

} // namespace tarnova
