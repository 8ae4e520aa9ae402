import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The Brewfile card of the shelf page: export and import, each with the
// note of its last outcome. The buttons only ask; the page runs the dialogs.
GlassPanelModifier {
    id: root

    required property ShelfSetupModel model

    signal exportRequested()
    signal importRequested()

    radius: 18
    surface: Colors.cardSurface
    shadow: Colors.shadow
    implicitWidth: column.implicitWidth + column.anchors.leftMargin + column.anchors.rightMargin
    implicitHeight: column.implicitHeight + column.anchors.topMargin + column.anchors.bottomMargin

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.leftMargin: 20
        anchors.bottomMargin: 8
        anchors.rightMargin: 20
        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            text: Localized.text("shelfSetup.brewfile.title")
            textFormat: Text.PlainText
            font: Fonts.baloo16Heavy
            color: Colors.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        BrewfileRow {
            objectName: "exportRow"
            Layout.fillWidth: true
            title: Localized.text("shelfSetup.brewfile.export.title")
            description: root.model.exportDescription
            note: root.model.exportNote
            noteIsFailure: root.model.exportNoteIsFailure
            warning: root.model.exportLeftOut
            buttonTitle: Localized.text("shelfSetup.brewfile.export.button")
            buttonEnabled: !root.model.exporting
            buttonBackground: Colors.accentFill
            buttonBorder: Colors.accentStroke
            buttonForeground: Colors.accentText
            onTriggered: root.exportRequested()
        }

        BrewfileRow {
            objectName: "importRow"
            Layout.fillWidth: true
            title: Localized.text("shelfSetup.brewfile.import.title")
            description: root.model.importDescription
            note: root.model.importNote
            noteIsFailure: root.model.importNoteIsFailure
            buttonTitle: Localized.text("shelfSetup.brewfile.import.button")
            onTriggered: root.importRequested()
        }
    }
}
