import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main

// What the detail column shows when the catalogue could not be loaded: the
// barrel, faded, what went wrong in plain words, the error as it came
// beneath, and the button that tries again.
Column {
    id: root

    property string headline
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
        objectName: "errorHeadline"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width, 520)
        horizontalAlignment: Text.AlignHCenter
        text: root.headline
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.nunito13SemiboldAlt
        color: Colors.ink
    }

    Text {
        objectName: "errorMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width, 520)
        horizontalAlignment: Text.AlignHCenter
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.nunito11Semibold
        color: Colors.inkMuted
    }

    PillButton {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        title: Localized.text("Try Again")
        Accessible.name: title
        backgroundColor: Colors.accentFill
        borderColor: Colors.accentStroke
        foregroundColor: Colors.accentText
        onClicked: root.retry()
    }
}
