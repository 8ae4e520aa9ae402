import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design
import Tarnova.Views.Main
import Tarnova.App

// The main window: the catalogue, the maintenance and shelf-setup pages
// under the application's menus.
ApplicationWindow {
    id: root

    required property MainWindowModel model
    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaViewCommands viewCommands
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
        viewCommands: root.viewCommands
        helpCommands: root.helpCommands
        helpSearch: root.helpSearch
    }

    ContentView {
        anchors.fill: parent
        model: root.model
    }

    Shortcut {
        sequence: "F1"
        onActivated: root.helpCommands.showHelp()
    }
}
