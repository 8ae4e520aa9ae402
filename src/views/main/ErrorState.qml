import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.Main

// What the detail column shows when the catalogue could not be loaded: the
// barrel, faded, the error as it came, and the capsule that tries again.
Column {
    id: root

    property string message

    signal retry()

    spacing: 12

    BarrelMark {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        opacity: 0.6
    }

    Text {
        objectName: "errorMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        horizontalAlignment: Text.AlignHCenter
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.nunito13SemiboldAlt
        color: Colors.inkMuted
    }

    ActionCapsuleButton {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        actionStyle: ActionStyle.Update
        onClicked: root.retry()
    }
}
