pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design
import Tarnova.App

// The main window's menus. Settings and Quit sit in the File menu, where
// Linux desktops keep them; the View menu switches the sidebar and the
// catalogue's grid or list; the Help menu opens with a search field over
// the help topics and ends with the update check and About. Each title
// marks its access key with "&" (Alt and the letter open the menu), one
// letter each; F10 opens the first menu.
MenuBar {
    id: root

    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaViewCommands viewCommands
    required property TarnovaHelpCommands helpCommands
    required property TarnovaHelpSearchRegistration helpSearch

    objectName: "menuBar"

    // A menu closed with the keyboard while the pointer rests on its title
    // leaves the bar as if it were still open; the next click would only end that.
    readonly property MenuBarReset reset: MenuBarReset {
        menuBar: root
    }

    // Read out without the mark of its access key.
    delegate: MenuBarItem {
        id: titleItem
        Accessible.name: root.reset.titleAsRead(titleItem.text)
    }

    Shortcut {
        sequence: "F10"
        onActivated: root.reset.openFirstMenu()
    }

    Menu {
        objectName: "fileMenu"
        title: Localized.text("&File")
        delegate: CommandMenuItem {}

        Action {
            objectName: "settingsAction"
            text: Localized.text("Settings…")
            shortcut: root.applicationCommands.settingsShortcut
            onTriggered: root.applicationCommands.openSettings()
        }
        CommandMenuSeparator {
            objectName: "fileMenuSeparator"
        }
        Action {
            objectName: "quitAction"
            text: Localized.text("Quit Tarnova")
            shortcut: root.applicationCommands.quitShortcut
            onTriggered: root.applicationCommands.quit()
        }
    }

    ViewMenu {
        viewCommands: root.viewCommands
    }

    HelpMenu {
        applicationCommands: root.applicationCommands
        helpCommands: root.helpCommands
        helpSearch: root.helpSearch
    }
}
