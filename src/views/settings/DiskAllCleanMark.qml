import QtQuick
import Tarnova.Views.Design

// The mark a disk row shows when there is nothing to clean.
Item {
    id: root

    implicitWidth: 74
    implicitHeight: 18
    Accessible.role: Accessible.StaticText
    Accessible.name: Localized.text("maintenance.disk.allClean")

    Rectangle {
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 9
        color: Colors.sageFill
        border.color: Colors.sageStroke
        border.width: 1

        Text {
            anchors.centerIn: parent
            text: "✓"
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.Black
            color: Colors.sageText
        }
    }
}
