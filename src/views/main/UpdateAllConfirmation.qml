import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// Asks before Update All runs: "Cancel" (also Escape) does nothing, "Update
// All" (also Return) reports acceptance; either asks to close the question.
SheetPopup {
    id: root

    signal accepted()

    title: Localized.text("Update All Apps?")
    // Dimmer than other sheets' ground, as it was drawn first.
    T.Overlay.modal: Rectangle {
        color: Colors.shadowStrong
    }

    GlassPanelModifier {
        radius: 18
        surface: Colors.surfaceSolid
        shadow: Colors.shadowStrong

        Column {
            id: body

            // The width of the text inside the panel's padding.
            readonly property real textWidth: 300

            padding: 20
            spacing: 14

            Text {
                width: body.textWidth
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.baloo16Heavy
                color: Colors.ink
            }

            Text {
                width: body.textWidth
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito13Semibold
                color: Colors.inkMuted
            }

            SheetButtonRow {
                width: body.textWidth

                PillButton {
                    objectName: "confirmUpdateAll"
                    title: Localized.text("Update All")
                    backgroundColor: Colors.amberFill
                    borderColor: Colors.amberStroke
                    foregroundColor: Colors.amberText
                    SheetAnswer.isDefault: true
                    onClicked: {
                        root.accepted();
                        root.dismissRequested();
                    }
                }

                PillButton {
                    objectName: "cancelUpdateAll"
                    title: Localized.text("Cancel")
                    SheetAnswer.declines: true
                    onClicked: root.dismissRequested()
                }
            }
        }
    }
}
