#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Leaves a menu bar as it was before a menu opened, once the menu closes.
// Qt Quick's menu bar stays in its open-menu mode when a menu closes while
// the pointer rests on the menu's title (Escape right after the click that
// opened it): the title stays highlighted, the next title opens on hover,
// and the click on it closes it again, so it took two clicks to open a menu.
// After every close that leaves no menu open this ends that mode, as the
// bar's own Escape would, and gives the keyboard back to the window's
// content. It also opens the bar from the keyboard, as F10 does on Linux
// desktops. GUI thread only.
class MenuBarReset : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* menuBar READ menuBar WRITE setMenuBar NOTIFY menuBarChanged)
public:
    using QObject::QObject;

    QQuickItem* menuBar() const { return menuBar_; }
    void setMenuBar(QQuickItem* menuBar);

    // Opens the first menu as a click on its title would.
    Q_INVOKABLE void openFirstMenu();
    // A menu's title as a screen reader should read it, without the mark of its access key.
    Q_INVOKABLE static QString titleAsRead(const QString& title);

Q_SIGNALS:
    void menuBarChanged();

private Q_SLOTS:
    void followMenus();
    void menuClosed();

private:
    void reset();
    QList<QObject*> menus() const;

    QPointer<QQuickItem> menuBar_;
    bool scheduled_ = false;
};

} // namespace tarnova
