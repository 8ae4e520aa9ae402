import QtQuick
import QtQuick.Controls
import Tarnova.Views.Cask
import Tarnova.App

// The main window: the catalogue under the application's menus.
ApplicationWindow {
    id: root

    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaHelpCommands helpCommands
    required property TarnovaHelpSearchRegistration helpSearch

    objectName: "mainWindow"
    title: Localized.text("Tarnova")
    width: 1360
    height: 880
    // The content's minimum; the menu bar comes on top.
    minimumWidth: 900
    minimumHeight: 500 + (menuBar ? menuBar.implicitHeight : 0)

    menuBar: TarnovaMenuBar {
        applicationCommands: root.applicationCommands
        helpCommands: root.helpCommands
        helpSearch: root.helpSearch
    }

    WindowBackdrop {
        anchors.fill: parent
    }

    Shortcut {
        sequence: "F1"
        onActivated: root.helpCommands.showHelp()
    }
}
