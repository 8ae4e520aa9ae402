/*
 * Filters the whole application's events for left presses and asks for resign when one lands away
 * from a text item. The press on a window is traced down its item tree to the topmost item, whose
 * ancestors are then checked for a text input. The filter returns false on every path, so it does
 * not hold back an event.
 */
#include "ResignFocusOnOutsideClick.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace tarnova {

namespace {

// Depth first: a hidden or fully transparent item drops out with its whole subtree, and an item is
// only returned itself when none of its children is hit.
QQuickItem* topmostAt(QQuickItem* item, QPointF scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside = item->contains(local);
    // Children may reach beyond a parent that does not clip, so a miss on the parent ends the
    // search only when it clips.
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem*> children = item->childItems();
    // The sort must be stable: siblings of equal z keep their order, and the backward walk then
    // meets the later one first.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem* hit = topmostAt(*child, scenePoint))
            return hit;
    }
    return inside ? item : nullptr;
}

} // namespace

QQuickItem* itemAtScenePoint(QQuickWindow& window, QPointF scenePoint)
{
    return window.contentItem() ? topmostAt(window.contentItem(), scenePoint) : nullptr;
}

bool isTextItem(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return true;
    }
    return false;
}

ResignFocusOnOutsideClick::ResignFocusOnOutsideClick(QObject* parent) : QObject(parent) {}

ResignFocusOnOutsideClick::~ResignFocusOnOutsideClick()
{
    removeMonitor();
}

void ResignFocusOnOutsideClick::setIsFocused(bool focused)
{
    if (focused == isFocused_)
        return;
    isFocused_ = focused;
    Q_EMIT isFocusedChanged();
}

void ResignFocusOnOutsideClick::componentComplete()
{
    installMonitor();
}

void ResignFocusOnOutsideClick::installMonitor()
{
    // A second call changes nothing. Without an application object monitoring_ stays false, so a
    // later call can still install the filter.
    if (monitoring_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    monitoring_ = true;
}

void ResignFocusOnOutsideClick::removeMonitor()
{
    if (!monitoring_)
        return;
    // The application object may already be gone when the destructor gets here; the flag is
    // cleared either way.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    monitoring_ = false;
}

bool ResignFocusOnOutsideClick::eventFilter(QObject* watched, QEvent* event)
{
    // The press reaches the window first and then each item it is handed
    // to; only the window's copy is judged, once per click.
    if (event->type() != QEvent::MouseButtonPress || !isFocused_)
        return false;
    // Null for the copies of the press delivered to items, which are not windows.
    auto* window = qobject_cast<QQuickWindow*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!window || mouse->button() != Qt::LeftButton)
        return false;
    if (isTextItem(itemAtScenePoint(*window, mouse->scenePosition())))
        return false;
    // Queued, so the lambda runs after this delivery has returned; by then the object may be gone
    // or the focus already given up, hence both tests.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ResignFocusOnOutsideClick>(this)] {
            if (self && self->isFocused_)
                Q_EMIT self->resign();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace tarnova
