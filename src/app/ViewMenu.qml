import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design
import Tarnova.App

// The View menu: the sidebar switch, then grid or list for the catalogue.
Menu {
    id: root

    required property TarnovaViewCommands viewCommands

    objectName: "viewMenu"
    title: Localized.text("&View")
    delegate: CommandMenuItem {}

    // Grid or list: a choice of one. Choosing one unchecks the other, which
    // would undo its binding; both follow the mode again after each choice.
    readonly property ActionGroup viewModes: ActionGroup {
        exclusive: true
    }

    function followTheMode() {
        gridAction.checked = Qt.binding(() => root.viewCommands.gridChecked);
        listAction.checked = Qt.binding(() => root.viewCommands.listChecked);
    }

    Action {
        objectName: "sidebarAction"
        // Shown as written.
        text: root.viewCommands.sidebarTitle
        enabled: root.viewCommands.sidebarEnabled
        shortcut: root.viewCommands.sidebarShortcut
        onTriggered: root.viewCommands.toggleSidebar()
    }
    CommandMenuSeparator {}
    Action {
        id: gridAction
        objectName: "gridAction"
        text: Localized.text("Grid")
        checkable: true
        ActionGroup.group: root.viewModes
        checked: root.viewCommands.gridChecked
        enabled: root.viewCommands.viewModeEnabled
        shortcut: root.viewCommands.gridShortcut
        // A click toggles the item itself; the mode decides what it shows.
        onTriggered: {
            root.viewCommands.setGrid(checked);
            root.followTheMode();
        }
    }
    Action {
        id: listAction
        objectName: "listAction"
        text: Localized.text("List")
        checkable: true
        ActionGroup.group: root.viewModes
        checked: root.viewCommands.listChecked
        enabled: root.viewCommands.viewModeEnabled
        shortcut: root.viewCommands.listShortcut
        onTriggered: {
            root.viewCommands.setList(checked);
            root.followTheMode();
        }
    }
}
