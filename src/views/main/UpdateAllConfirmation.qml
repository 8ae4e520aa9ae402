import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// Asks before Update All runs: "Cancel" (also Escape) does nothing, "Update
// All" reports acceptance; either closes the question.
T.Popup {
    id: root

    property string message

    signal accepted()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 340
    // A template popup has no size of its own: without this it is 0 high and its panel never shows.
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    padding: 20
    closePolicy: T.Popup.CloseOnEscape

    T.Overlay.modal: Rectangle {
        color: Colors.shadowStrong
    }

    background: GlassPanelModifier {
        radius: 18
        surface: Colors.surfaceSolid
        shadow: Colors.shadowStrong
    }

    contentItem: Column {
        spacing: 14

        Text {
            width: root.availableWidth
            text: Localized.text("Update All Apps?")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.baloo16Heavy
            color: Colors.ink
        }

        Text {
            width: root.availableWidth
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito13Semibold
            color: Colors.inkMuted
        }

        SheetButtonRow {
            width: root.availableWidth

            PillButton {
                objectName: "confirmUpdateAll"
                title: Localized.text("Update All")
                backgroundColor: Colors.amberFill
                borderColor: Colors.amberStroke
                foregroundColor: Colors.amberText
                onClicked: {
                    root.accepted();
                    root.close();
                }
            }

            PillButton {
                objectName: "cancelUpdateAll"
                title: Localized.text("Cancel")
                onClicked: root.close()
            }
        }
    }
}
