import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// Asks whether an export may replace the file already at the chosen place.
// The question comes finished from the page's model; the buttons only answer.
Item {
    id: root

    property string question

    signal replaceRequested()
    signal cancelRequested()

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 2 * column.y

    SheetSurface {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 2 * x
        height: root.height - 2 * y
        spacing: 8

        // A long path in the question scrolls above the answers.
        SheetBody {
            Text {
                objectName: "replaceQuestion"
                Layout.fillWidth: true
                text: root.question
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito13Heavy
                color: Colors.ink
            }
        }

        SheetButtonRow {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.minimumHeight: implicitHeight

            PillButton {
                objectName: "replaceButton"
                title: Localized.text("Replace")
                Accessible.name: title
                backgroundColor: Colors.accentFill
                borderColor: Colors.accentStroke
                foregroundColor: Colors.accentText
                onClicked: root.replaceRequested()
            }

            PillButton {
                objectName: "replaceCancelButton"
                title: Localized.text("Cancel")
                Accessible.name: title
                // Replacing overwrites a file: Return keeps it.
                SheetAnswer.declines: true
                onClicked: root.cancelRequested()
            }
        }
    }
}
