import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design
import Tarnova.App

// The View menu: the sidebar switch, then grid or list for the catalogue.
Menu {
    id: root

    required property TarnovaViewCommands viewCommands

    objectName: "viewMenu"
    title: Localized.text("View")

    Action {
        objectName: "sidebarAction"
        // Shown as written.
        text: root.viewCommands.sidebarTitle
        enabled: root.viewCommands.sidebarEnabled
        shortcut: root.viewCommands.sidebarShortcut
        onTriggered: root.viewCommands.toggleSidebar()
    }
    MenuSeparator {}
    Action {
        objectName: "gridAction"
        text: Localized.text("Grid")
        checkable: true
        checked: root.viewCommands.gridChecked
        enabled: root.viewCommands.viewModeEnabled
        shortcut: root.viewCommands.gridShortcut
        // A click toggles the item itself; the mode decides what it shows.
        onTriggered: {
            root.viewCommands.setGrid(checked);
            checked = Qt.binding(() => root.viewCommands.gridChecked);
        }
    }
    Action {
        objectName: "listAction"
        text: Localized.text("List")
        checkable: true
        checked: root.viewCommands.listChecked
        enabled: root.viewCommands.viewModeEnabled
        shortcut: root.viewCommands.listShortcut
        onTriggered: {
            root.viewCommands.setList(checked);
            checked = Qt.binding(() => root.viewCommands.listChecked);
        }
    }
}
