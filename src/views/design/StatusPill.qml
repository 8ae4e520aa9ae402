import QtQuick
import Tarnova.Views.Design

// Shown in a button's place once its operation has ended, or when there is nothing to do.
Rectangle {
    id: root

    property string title

    implicitWidth: label.implicitWidth + 26
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Colors.sageFill
    border.color: Colors.sageStroke
    border.width: 1

    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        font: Fonts.nunito12Heavy
        color: Colors.sageText
    }
}
