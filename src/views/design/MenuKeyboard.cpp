/*
 * Moves the focus through the buttons shown in a menu and chooses the focused one. The buttons are
 * gathered afresh from the item tree on each call, so an index holds only for that moment; their
 * enabled flags go to menuKeyTarget, which picks the stop. One application-wide event filter,
 * shared by the menus, remembers whether the latest press came from a key or a pointer.
 */
#include "MenuKeyboard.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace tarnova {

namespace {

// Goes depth first in child order, which sets the order of the stops. A hidden item drops its
// whole subtree, and a button's own children are not searched.
void collectShownItems(QQuickItem& item, QList<QQuickItem*>& items)
{
    if (!item.isVisible())
        return;
    if (item.inherits("QQuickAbstractButton")) {
        items.append(&item);
        return;
    }
    for (QQuickItem* child : item.childItems())
        collectShownItems(*child, items);
}

// Follows the presses the application receives, for every menu at once.
class LastPress : public QObject {
public:
    LastPress() { QCoreApplication::instance()->installEventFilter(this); }

    bool byKey = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            byKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            byKey = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

LastPress& lastPress()
{
    // Made with the first menu, on the GUI thread; it goes with the application.
    static auto* press = new LastPress;
    return *press;
}

QList<bool> enabledFlags(const QList<QQuickItem*>& items)
{
    QList<bool> enabled;
    for (const QQuickItem* item : items)
        enabled.append(item->isEnabled());
    return enabled;
}

} // namespace

// Steps to the next enabled entry without wrapping: with {true, false, true}, step 1 from 0 skips
// 1 and gives 2, and from 2 gives -1.
int menuKeyTarget(const QList<bool>& enabled, int current, int step)
{
    const int count = int(enabled.size());
    if (step == 0 || count == 0)
        return -1;
    // With no valid current entry the search starts just outside the list: of three items, step 1
    // tries 0 first and step -1 tries 2.
    int index = current >= 0 && current < count ? current : (step > 0 ? -1 : count);
    for (index += step; index >= 0 && index < count; index += step) {
        if (enabled.at(index))
            return index;
    }
    return -1;
}

MenuKeyboard::MenuKeyboard(QObject* parent) : QObject(parent)
{
    // Starts the filter now, so that presses before the first keyPressedLast call are noted.
    lastPress();
}

void MenuKeyboard::setMenu(QQuickItem* menu)
{
    if (menu_ == menu)
        return;
    menu_ = menu;
    Q_EMIT menuChanged();
}

QList<QQuickItem*> MenuKeyboard::shownItems() const
{
    QList<QQuickItem*> items;
    if (menu_) {
        for (QQuickItem* child : menu_->childItems())
            collectShownItems(*child, items);
    }
    return items;
}

int MenuKeyboard::focusedIndex(const QList<QQuickItem*>& items) const
{
    const QQuickWindow* window = menu_ ? menu_->window() : nullptr;
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    // The list holds no null, so a missing menu, window or focus gives -1, as does focus outside
    // the listed buttons.
    return int(items.indexOf(focused));
}

void MenuKeyboard::clearItemFocus()
{
    if (QQuickItem* focused = menu_ ? menu_->scopedFocusItem() : nullptr)
        focused->setFocus(false);
}

void MenuKeyboard::focusItem(int index)
{
    const QList<QQuickItem*> items = shownItems();
    const QList<bool> enabled = enabledFlags(items);
    if (index < 0 || index >= items.size() || !enabled.at(index))
        index = menuKeyTarget(enabled, -1, 1);
    // As Tab gives it, so that the ring shows where Return goes.
    if (index >= 0)
        items.at(index)->forceActiveFocus(Qt::TabFocusReason);
}

void MenuKeyboard::move(int step)
{
    const QList<QQuickItem*> items = shownItems();
    const int target = menuKeyTarget(enabledFlags(items), focusedIndex(items), step);
    if (target >= 0)
        items.at(target)->forceActiveFocus(Qt::TabFocusReason);
}

bool MenuKeyboard::keyPressedLast()
{
    return lastPress().byKey;
}

bool MenuKeyboard::choose()
{
    const QList<QQuickItem*> items = shownItems();
    const int index = focusedIndex(items);
    if (index < 0 || !items.at(index)->isEnabled())
        return false;
    // As a click ends: the item's own handler chooses.
    QMetaObject::invokeMethod(items.at(index), "clicked");
    return true;
}

} // namespace tarnova

