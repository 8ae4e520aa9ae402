import QtQuick
import Tarnova.Views.Design

// Shown in a button's place while the operation it started runs; as high as a PillButton.
Rectangle {
    id: root

    property string title

    implicitWidth: row.implicitWidth + 26
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Colors.whiteOverlay50
    border.color: Colors.whiteOverlay90
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        ActivityIndicator {
            anchors.verticalCenter: parent.verticalCenter
            size: 10
            color: Colors.inkFaint
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font: Fonts.nunito12Heavy
            color: Colors.inkFaint
        }
    }
}
