import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.App

// The help window: the topics and the selected topic's page.
Window {
    id: root

    required property HelpWindowModel model
    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaHelpCommands helpCommands

    objectName: "helpWindow"
    title: Localized.text("Tarnova Help")
    width: 880
    height: 620
    minimumWidth: 760
    minimumHeight: 520

    TarnovaHelpView {
        anchors.fill: parent
        model: root.model
    }

    WindowShortcuts {
        applicationCommands: root.applicationCommands
        helpCommands: root.helpCommands
        window: root
    }

    FocusRing {}
}
