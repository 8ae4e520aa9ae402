#include "WheelTipCloser.h"

#include <QEvent>
#include <QQuickWindow>

namespace tarnova {

WheelTipCloser::WheelTipCloser(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

WheelTipCloser::~WheelTipCloser()
{
    if (window_)
        window_->removeEventFilter(this);
}

void WheelTipCloser::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
}

void WheelTipCloser::watch(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

bool WheelTipCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Wheel) {
        // The popups show in the window's overlay, each item under its popup.
        for (QQuickItem* layer : window_->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem* shown : layer->childItems()) {
                QObject* popup = shown->parent();
                if (shown->isVisible() && popup && popup->inherits("QQuickToolTip"))
                    QMetaObject::invokeMethod(popup, "close");
            }
        }
    }
    return QQuickItem::eventFilter(watched, event);
}

} // namespace tarnova
