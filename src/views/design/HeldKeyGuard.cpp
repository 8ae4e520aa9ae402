#include "HeldKeyGuard.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace tarnova {

namespace {

// A repeat of a held key that presses a button.
bool isRepeatOfAPressingKey(const QKeyEvent& event)
{
    if (!event.isAutoRepeat())
        return false;
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

} // namespace

HeldKeyGuard::HeldKeyGuard(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

HeldKeyGuard::~HeldKeyGuard()
{
    if (window_)
        window_->removeEventFilter(this);
}

void HeldKeyGuard::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
}

void HeldKeyGuard::watch(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

bool HeldKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && isRepeatOfAPressingKey(static_cast<const QKeyEvent&>(*event))) {
        const QQuickItem* focused = window_->activeFocusItem();
        if (focused && focused->inherits("QQuickAbstractButton"))
            return true;
    }
    return QQuickItem::eventFilter(watched, event);
}

} // namespace tarnova
