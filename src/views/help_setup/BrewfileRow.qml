import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// One row of the Brewfile card: its title, description and the note of its
// last outcome, with its button at the trailing end.
Item {
    id: root

    property string title
    property string description
    // Empty: no note.
    property string note
    property bool noteIsFailure: false
    // A warning under the note; empty: none.
    property string warning
    property string buttonTitle
    property bool buttonEnabled: true
    property color buttonBackground: Colors.whiteOverlay50
    property color buttonBorder: Colors.whiteOverlay90
    property color buttonForeground: Colors.inkSoft

    signal triggered()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 22

    RowHairline {}

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Fonts.nunito13Heavy
                color: Colors.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "rowDescription"
                Layout.fillWidth: true
                text: root.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: Colors.inkMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "rowNote"
                Layout.fillWidth: true
                visible: root.note !== ""
                text: root.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: root.noteIsFailure ? Colors.amberText : Colors.sageText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "rowWarning"
                Layout.fillWidth: true
                visible: root.warning !== ""
                text: root.warning
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: Colors.amberText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Item {
            Layout.minimumWidth: 10
            Layout.preferredWidth: 10
        }

        PillButton {
            objectName: "rowButton"
            title: root.buttonTitle
            enabled: root.buttonEnabled
            backgroundColor: root.buttonBackground
            borderColor: root.buttonBorder
            foregroundColor: root.buttonForeground
            onClicked: root.triggered()
        }
    }
}
