import QtQuick
import Tarnova.App

// The application's keys in a window without the menus: quit, settings,
// help, and closing this window.
Item {
    id: root

    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaHelpCommands helpCommands
    required property Window window

    Shortcut {
        sequence: root.applicationCommands.quitShortcut
        onActivated: root.applicationCommands.quit()
    }
    Shortcut {
        sequence: root.applicationCommands.settingsShortcut
        onActivated: root.applicationCommands.openSettings()
    }
    Shortcut {
        sequences: [root.helpCommands.helpShortcut, "F1"]
        onActivated: root.helpCommands.showHelp()
    }
    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: root.window.close()
    }
}
