#include "WheelTipCloser.h"

#include <QEvent>
#include <QQuickWindow>

namespace tarnova {

bool WheelTipCloser::windowEvent(QEvent& event)
{
    if (event.type() != QEvent::Wheel)
        return false;
    // The popups show in the window's overlay, each item under its popup.
    for (QQuickItem* layer : watchedWindow()->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem* shown : layer->childItems()) {
            QObject* popup = shown->parent();
            if (shown->isVisible() && popup && popup->inherits("QQuickToolTip"))
                QMetaObject::invokeMethod(popup, "close");
        }
    }
    return false;
}

} // namespace tarnova
