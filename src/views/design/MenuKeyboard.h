#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The item of a small menu that an arrow key moves to: from `current` (an
// index into `enabled`, -1 for none) one step up (-1) or down (+1), past
// the disabled items, stopping at either end as the menu bar's menus do.
// From none, Down goes to the first enabled item and Up to the last. -1
// when there is nowhere to go, so that the current item stays.
int menuKeyTarget(const QList<bool>& enabled, int current, int step);

// The keyboard of a small popup menu (a row's more actions, the top bar's
// choices): its items are the buttons under `menu` that show, in their
// order. Up and Down move the focus between the enabled ones, given as Tab
// gives it so that its ring shows; Return chooses the focused one as a
// click would. GUI thread only.
class MenuKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The item that holds the menu's items.
    Q_PROPERTY(QQuickItem* menu READ menu WRITE setMenu NOTIFY menuChanged)
public:
    explicit MenuKeyboard(QObject* parent = nullptr);

    QQuickItem* menu() const { return menu_; }
    void setMenu(QQuickItem* menu);

    // The menu's items that show, in order.
    QList<QQuickItem*> shownItems() const;

    // Leaves none of the items with the focus, so that the menu itself takes
    // it as it opens rather than the item that had it when it last closed.
    Q_INVOKABLE void clearItemFocus();
    // Gives the focus to the item at `index` among those that show, or to
    // the first enabled one when that one cannot take it.
    Q_INVOKABLE void focusItem(int index);
    // Moves the focus one item up (-1) or down (+1).
    Q_INVOKABLE void move(int step);
    // Chooses the focused item; whether there was one to choose.
    Q_INVOKABLE bool choose();
    // Whether the last press this program saw was a key's rather than a
    // pointer's: a menu opened from the keyboard starts on an item.
    Q_INVOKABLE static bool keyPressedLast();

Q_SIGNALS:
    void menuChanged();

private:
    // The index of the focused item among `items`, -1 for none.
    int focusedIndex(const QList<QQuickItem*>& items) const;

    QPointer<QQuickItem> menu_;
};

} // namespace tarnova
