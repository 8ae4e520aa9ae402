#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Whether a scroll view rests at its top: the content is scrolled at most one
// point past its top position (the origin less the top margin).
bool isAtTop(qreal contentY, qreal originY, qreal topMargin);
// Whether a strip at `itemY` (relative to the viewport's top) with `itemHeight`
// reaches into a viewport `viewportHeight` high.
bool reachesViewport(qreal itemY, qreal itemHeight, qreal viewportHeight);
// The offset a scroll view shows at `contentY` once its content, whose last
// offset is `end`, no longer reaches there: its end, or its top when all of
// it fits. An offset within reach stays as it is.
qreal reachableOffset(qreal contentY, qreal top, qreal end);

// Asks for a jump to the top when the trigger changes while the scroll view is
// not at its top. The first value (the view appearing) and a value equal to
// the held one ask for nothing. A view resting at its top is also kept there
// when its top moves, as when a header above the first row is filled in or
// grows after the page's content changed. A view whose content is replaced by
// less, which no longer reaches its offset, is brought back to its end, so
// that its first rows never stay out of sight above an empty view.
class ScrollResetTrigger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant trigger READ trigger WRITE setTrigger NOTIFY triggerChanged)
    // The scroll view's offset, and the offset at which it shows its top (the
    // origin less the top margin).
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(qreal top READ top NOTIFY topChanged)
    // The last offset the content reaches (its bottom less the view's height).
    Q_PROPERTY(qreal end READ end WRITE setEnd NOTIFY endChanged)
public:
    using QObject::QObject;

    QVariant trigger() const { return trigger_; }
    void setTrigger(const QVariant& trigger);
    qreal position() const { return position_; }
    void setPosition(qreal position);
    qreal top() const { return top_; }
    qreal end() const { return end_; }
    void setEnd(qreal end);
    // Asks to be brought within reach when the content ends above the offset.
    Q_INVOKABLE void keepWithinReach();
    // The top moved; `position` is the offset at this moment, which may be
    // ahead of the one last told (a list view moves its origin while it
    // scrolls, before it tells of the new offset).
    Q_INVOKABLE void moveTop(qreal top, qreal position);
    bool atTop() const { return isAtTop(position_, top_, 0); }

Q_SIGNALS:
    void triggerChanged();
    void positionChanged();
    void topChanged();
    void endChanged();
    void resetRequested();
    void moveRequested(qreal offset);

private:
    QVariant trigger_;
    bool hasTrigger_ = false;
    qreal position_ = 0;
    qreal top_ = 0;
    qreal end_ = 0;
};

// Tells when a strip comes into view: each time `inView` turns true,
// including when it is true from the start.
class RevealTrigger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool inView READ inView WRITE setInView NOTIFY inViewChanged)
public:
    using QObject::QObject;

    bool inView() const { return inView_; }
    void setInView(bool inView);

Q_SIGNALS:
    void inViewChanged();
    void revealed();

private:
    bool inView_ = false;
};

} // namespace tarnova
