/*
 * Tells which window events to hold back: auto-repeated presses and releases of Space, Return,
 * Enter and Select while a button has the focus.
 */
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

bool HeldKeyGuard::windowEvent(QEvent& event)
{
    // The type test has to come first, as the cast to QKeyEvent is valid only for key events.
    if ((event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease)
        && isRepeatOfAPressingKey(static_cast<const QKeyEvent&>(event))) {
        const QQuickItem* focused = watchedWindow()->activeFocusItem();
        return focused && focused->inherits("QQuickAbstractButton");
    }
    return false;
}

} // namespace tarnova
