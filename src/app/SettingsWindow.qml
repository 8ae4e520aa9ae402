import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.App

// The settings window: six tabs at a fixed size.
Window {
    id: root

    required property SettingsWindowModel settings
    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaHelpCommands helpCommands

    objectName: "settingsWindow"
    title: Localized.text("Tarnova Settings")
    width: 650
    height: 560
    minimumWidth: 650
    maximumWidth: 650
    minimumHeight: 560
    maximumHeight: 560

    SettingsView {
        anchors.fill: parent
        settings: root.settings
    }

    WindowShortcuts {
        applicationCommands: root.applicationCommands
        helpCommands: root.helpCommands
        window: root
    }

    FocusRing {}
}
