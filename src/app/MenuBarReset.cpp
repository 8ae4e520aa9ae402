#include "MenuBarReset.h"

#include "TarnovaCommands.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlListReference>
#include <QQuickWindow>

#include <algorithm>

namespace tarnova {

void MenuBarReset::setMenuBar(QQuickItem* menuBar)
{
    if (menuBar_ == menuBar)
        return;
    if (menuBar_)
        disconnect(menuBar_, nullptr, this, nullptr);
    menuBar_ = menuBar;
    if (menuBar_) {
        // Qt Quick's MenuBar is private to Qt: its menus are reached by name.
        connect(menuBar_, SIGNAL(menusChanged()), this, SLOT(followMenus()));
        followMenus();
    }
    Q_EMIT menuBarChanged();
}

QList<QObject*> MenuBarReset::menus() const
{
    QList<QObject*> found;
    if (!menuBar_)
        return found;
    const QQmlListReference list(menuBar_, "menus");
    for (qsizetype index = 0; index < list.count(); ++index) {
        if (QObject* menu = list.at(index))
            found.append(menu);
    }
    return found;
}

void MenuBarReset::openFirstMenu()
{
    if (!menuBar_)
        return;
    const QQmlListReference titles(menuBar_, "contentChildren");
    // The bar opens the title's menu on this signal, as on a click.
    if (titles.count() > 0)
        QMetaObject::invokeMethod(titles.at(0), "triggered");
}

QString MenuBarReset::titleAsRead(const QString& title)
{
    return menuTextAsRead(title);
}

void MenuBarReset::followMenus()
{
    for (QObject* menu : menus())
        connect(menu, SIGNAL(closed()), this, SLOT(menuClosed()), Qt::UniqueConnection);
}

void MenuBarReset::menuClosed()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    // After the bar has done with the close, and with a switch to the next menu.
    QMetaObject::invokeMethod(this, &MenuBarReset::reset, Qt::QueuedConnection);
}

void MenuBarReset::reset()
{
    scheduled_ = false;
    // A press on the open menu's title closed it: the release closes it in
    // the bar too, and the bar must see that release as it expects.
    if (!menuBar_ || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QList<QObject*> all = menus();
    if (std::any_of(all.cbegin(), all.cend(), [](const QObject* menu) { return menu->property("visible").toBool(); }))
        return;
    const QQmlListReference titles(menuBar_, "contentChildren");
    bool highlighted = false;
    for (qsizetype index = 0; index < titles.count(); ++index)
        highlighted = highlighted || titles.at(index)->property("highlighted").toBool();
    if (!highlighted)
        return;
    // The bar's own keys: Up leaves the open-menu mode, Escape lets go of the
    // title and of the keyboard.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(menuBar_, &press);
    }
    // The keyboard goes back to what had it in the window's content.
    if (QQuickWindow* window = menuBar_->window()) {
        if (auto* content = window->property("contentItem").value<QQuickItem*>())
            content->forceActiveFocus(Qt::PopupFocusReason);
    }
}

} // namespace tarnova
