#include "KeyboardFocusRing.h"

#include <QKeyEvent>
#include <QMultiHash>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>

namespace tarnova {

namespace {

// The offset along one axis that shows [start, end) of a viewport `extent`
// long, given the current `offset` and the range it may take.
qreal revealingOffset(qreal offset, qreal start, qreal end, qreal extent, qreal margin, qreal lowest, qreal highest)
{
    qreal wanted = offset;
    if (end + margin > extent)
        wanted = offset + end + margin - extent;
    // The leading edge wins when the item is longer than the viewport.
    if (start - margin < wanted - offset)
        wanted = offset + start - margin;
    return std::clamp(wanted, lowest, std::max(lowest, highest));
}

qreal number(const QQuickItem& item, const char* name)
{
    return item.property(name).toReal();
}

void reveal(QQuickItem& flickable, const QRectF& area, qreal margin)
{
    // Flickable's own properties: where its content may scroll.
    const qreal y = number(flickable, "contentY");
    const qreal originY = number(flickable, "originY");
    const qreal top = originY - number(flickable, "topMargin");
    const qreal bottom = originY + number(flickable, "contentHeight") + number(flickable, "bottomMargin") - flickable.height();
    const qreal newY = revealingOffset(y, area.top(), area.bottom(), flickable.height(), margin, top, bottom);
    if (!qFuzzyCompare(newY, y))
        flickable.setProperty("contentY", newY);

    const qreal contentWidth = number(flickable, "contentWidth");
    if (contentWidth <= flickable.width())
        return;
    const qreal x = number(flickable, "contentX");
    const qreal originX = number(flickable, "originX");
    const qreal left = originX - number(flickable, "leftMargin");
    const qreal right = originX + contentWidth + number(flickable, "rightMargin") - flickable.width();
    const qreal newX = revealingOffset(x, area.left(), area.right(), flickable.width(), margin, left, right);
    if (!qFuzzyCompare(newX, x))
        flickable.setProperty("contentX", newX);
}

QRectF bounds(const QQuickItem& item)
{
    return QRectF(0, 0, item.width(), item.height());
}

// Whether any of the item shows through the clipping items around it.
bool showsThroughClips(const QQuickItem& item)
{
    QRectF area = item.mapRectToScene(bounds(item));
    for (const QQuickItem* ancestor = item.parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->clip())
            area = area.intersected(ancestor->mapRectToScene(bounds(*ancestor)));
    }
    return !area.isEmpty();
}

bool movesFocus(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// The rings by the window they follow.
QMultiHash<const QQuickWindow*, KeyboardFocusRing*>& ringsByWindow()
{
    static QMultiHash<const QQuickWindow*, KeyboardFocusRing*> all;
    return all;
}

bool isPointerPress(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// The item a press at `at` goes to: the topmost one there that takes the
// mouse, as the window delivers it; null for none.
QQuickItem* pressTarget(QQuickItem& item, QPointF at)
{
    if (!item.isVisible() || !item.isEnabled())
        return nullptr;
    const QPointF inside = item.mapFromScene(at);
    if (item.clip() && !item.contains(inside))
        return nullptr;
    QList<QQuickItem*> children = item.childItems();
    // Later siblings and higher z lie on top.
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem* target = pressTarget(**child, at))
            return target;
    }
    // The popups' layer passes a press on unless a modal popup shades the window.
    const bool takes = (item.acceptedMouseButtons() & Qt::LeftButton) && !item.inherits("QQuickOverlay");
    return takes && item.contains(inside) ? &item : nullptr;
}

// Whether a pointer press lands on a scroll bar, which moves a view and takes no focus.
bool pressedOnScrollBar(const QQuickWindow& window, const QEvent& event)
{
    if (!event.isSinglePointEvent())
        return false;
    const QQuickItem* target = pressTarget(*window.contentItem(), static_cast<const QSinglePointEvent&>(event).scenePosition());
    for (const QQuickItem* at = target; at; at = at->parentItem()) {
        if (at->inherits("QQuickScrollBar"))
            return true;
    }
    return false;
}

} // namespace

void scrollIntoView(QQuickItem& item, qreal margin)
{
    for (QQuickItem* ancestor = item.parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->inherits("QQuickFlickable"))
            reveal(*ancestor, item.mapRectToItem(ancestor, bounds(item)), margin);
    }
}

KeyboardFocusRing::KeyboardFocusRing(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setVisible(false);
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

KeyboardFocusRing::~KeyboardFocusRing()
{
    ringsByWindow().remove(registeredWindow_, this);
}

void KeyboardFocusRing::noteKeyboardMove(const QQuickWindow& window)
{
    const auto rings = ringsByWindow().values(&window);
    for (KeyboardFocusRing* ring : rings)
        ring->keyboardMovedFocus_ = true;
}

bool KeyboardFocusRing::rings(const QQuickItem& item)
{
    const auto rings = ringsByWindow().values(item.window());
    return std::any_of(rings.cbegin(), rings.cend(), [&item](const KeyboardFocusRing* ring) { return ring->target_ == &item; });
}

void KeyboardFocusRing::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void KeyboardFocusRing::paint(QPainter* painter)
{
    // Capsules stay capsules; larger items get gently rounded corners.
    const QRectF ring = QRectF(0, 0, width(), height()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const qreal corner = std::min(ring.height() / 2, 12.0);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color_, lineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(ring, corner, corner);
}

void KeyboardFocusRing::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
}

void KeyboardFocusRing::watch(QQuickWindow* window)
{
    if (window_ == window && registeredWindow_ == window)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, nullptr, this, nullptr);
    }
    // By the address it was entered with: the window may be gone by now.
    ringsByWindow().remove(registeredWindow_, this);
    window_ = window;
    registeredWindow_ = window;
    if (window_)
        ringsByWindow().insert(window_, this);
    setTarget(nullptr);
    if (!window_)
        return;
    window_->installEventFilter(this);
    connect(window_, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusRing::followFocus);
    // Scrolling and layout move the focused item; the ring follows frame by frame.
    connect(window_, &QQuickWindow::afterAnimating, this, &KeyboardFocusRing::cover);
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (movesFocus(*event)) {
            keyboardMovedFocus_ = true;
        } else if (isPointerPress(*event)) {
            keyboardMovedFocus_ = false;
            // A press on a scroll bar leaves the control the keys, and its ring.
            if (!pressedOnScrollBar(*window_, *event))
                setTarget(nullptr);
        }
    }
    return QQuickPaintedItem::eventFilter(watched, event);
}

void KeyboardFocusRing::followFocus()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    // Controls remember when Tab gave them the focus ("visualFocus"), also
    // when it was given in code on the keyboard's behalf.
    const bool byKeyboard = keyboardMovedFocus_ || (focused && focused->property("visualFocus").toBool());
    if (!focused || !byKeyboard || !focused->activeFocusOnTab()) {
        setTarget(nullptr);
        return;
    }
    scrollIntoView(*focused, scrollMargin);
    setTarget(focused);
}

void KeyboardFocusRing::setTarget(QQuickItem* target)
{
    if (target_ == target) {
        cover();
        return;
    }
    if (target_)
        disconnect(target_, nullptr, this, nullptr);
    target_ = target;
    if (target_)
        connect(target_, &QObject::destroyed, this, [this] {
            setVisible(false);
            Q_EMIT targetChanged();
        });
    cover();
    Q_EMIT targetChanged();
}

void KeyboardFocusRing::cover()
{
    if (!target_ || !parentItem() || !target_->isVisible() || !showsThroughClips(*target_)) {
        setVisible(false);
        return;
    }
    const QRectF area =
        parentItem()->mapRectFromItem(target_, bounds(*target_)).adjusted(-outset, -outset, outset, outset);
    setPosition(area.topLeft());
    setSize(area.size());
    setVisible(true);
}

} // namespace tarnova
