#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

class FocusedValues;

// The View menu: the sidebar switch and the grid and list modes of the
// focused main window, read and written through the values that window
// publishes. With no main window focused every item is disabled and does
// nothing.
class TarnovaViewCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    // "Hide Sidebar" or "Show Sidebar", shown as written.
    Q_PROPERTY(QString sidebarTitle READ sidebarTitle NOTIFY changed)
    Q_PROPERTY(bool sidebarEnabled READ sidebarEnabled NOTIFY changed)
    Q_PROPERTY(bool viewModeEnabled READ viewModeEnabled NOTIFY changed)
    Q_PROPERTY(bool gridChecked READ gridChecked NOTIFY changed)
    Q_PROPERTY(bool listChecked READ listChecked NOTIFY changed)
    Q_PROPERTY(QString sidebarShortcut READ sidebarShortcut CONSTANT)
    Q_PROPERTY(QString gridShortcut READ gridShortcut CONSTANT)
    Q_PROPERTY(QString listShortcut READ listShortcut CONSTANT)
public:
    explicit TarnovaViewCommands(FocusedValues& values, QObject* parent = nullptr);

    QString sidebarTitle() const;
    bool sidebarEnabled() const;
    bool viewModeEnabled() const;
    bool gridChecked() const;
    bool listChecked() const;
    QString sidebarShortcut() const;
    QString gridShortcut() const;
    QString listShortcut() const;

    // Shows a hidden sidebar, hides a shown one.
    Q_INVOKABLE void toggleSidebar();
    // Switching a mode on selects it; switching it off changes nothing.
    Q_INVOKABLE void setGrid(bool on);
    Q_INVOKABLE void setList(bool on);

Q_SIGNALS:
    void changed();

private:
    FocusedValues& values_;
};

} // namespace tarnova
