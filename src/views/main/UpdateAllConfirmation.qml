import QtQuick
import QtQuick.Layouts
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

        // The text 300 wide inside the panel's padding.
        Item {
            anchors.fill: parent
            implicitWidth: 340
            implicitHeight: body.implicitHeight + 40

            ColumnLayout {
                id: body
                x: 20
                y: 20
                width: parent.width - 40
                height: parent.height - 40
                spacing: 14

                Text {
                    Layout.fillWidth: true
                    Layout.minimumHeight: implicitHeight
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Fonts.baloo16Heavy
                    color: Colors.ink
                }

                SheetBody {
                    Text {
                        Layout.fillWidth: true
                        text: root.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Fonts.nunito13Semibold
                        color: Colors.inkMuted
                    }
                }

                SheetButtonRow {
                    Layout.fillWidth: true
                    Layout.minimumHeight: implicitHeight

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
}
