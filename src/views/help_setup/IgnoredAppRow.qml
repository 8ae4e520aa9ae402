import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// One app of the adopt-ignore card: its name and token, when it was
// ignored, and the button that offers it for adoption again.
Item {
    id: root

    property string name
    property string token
    // The button's name for screen readers: it names the app.
    property string buttonAccessibleName
    // Empty when the choice has no date.
    property string ignoredWhen

    signal restoreRequested()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 20

    RowHairline {}

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 11

        Row {
            id: names
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 8
            clip: true

            Text {
                id: nameText
                objectName: "ignoredName"
                width: Math.min(implicitWidth, names.width)
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Fonts.nunito13Heavy
                color: Colors.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "ignoredToken"
                anchors.baseline: nameText.baseline
                width: Math.max(0, Math.min(implicitWidth, names.width - x))
                text: root.token
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Fonts.mono10_5
                color: Colors.inkFainter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Item {
            Layout.minimumWidth: 10
            Layout.preferredWidth: 10
        }

        Text {
            objectName: "ignoredWhen"
            visible: root.ignoredWhen !== ""
            text: root.ignoredWhen
            textFormat: Text.PlainText
            font: Fonts.mono10_5
            color: Colors.inkFainter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        PillButton {
            objectName: "restoreButton"
            Accessible.name: root.buttonAccessibleName
            title: Localized.text("Restore")
            backgroundColor: Colors.sageFill
            borderColor: Colors.sageStroke
            foregroundColor: Colors.sageText
            onClicked: root.restoreRequested()
        }
    }
}
