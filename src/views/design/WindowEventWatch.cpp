/*
 * Keeps an event filter on whichever window currently holds the item, and passes that window's
 * events to the subclass's windowEvent.
 */
#include "WindowEventWatch.h"

#include <QQuickWindow>

namespace tarnova {

WindowEventWatch::WindowEventWatch(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

WindowEventWatch::~WindowEventWatch()
{
    if (window_)
        window_->removeEventFilter(this);
}

void WindowEventWatch::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // The window is null when the item leaves its scene; watch then only removes the old filter.
    if (change == ItemSceneChange)
        watch(value.window);
}

void WindowEventWatch::watch(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

bool WindowEventWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && windowEvent(*event))
        return true;
    return QQuickItem::eventFilter(watched, event);
}

} // namespace tarnova
