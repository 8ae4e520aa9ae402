import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A capsule text button in the caller's three colours; a press anywhere on
// the capsule presses it.
T.AbstractButton {
    id: root

    property string title
    property color backgroundColor: Colors.whiteOverlay50
    property color borderColor: Colors.whiteOverlay90
    property color foregroundColor: Colors.inkSoft

    text: title
    // Named by its title whether or not a screen reader was running when it was made.
    Accessible.name: title
    implicitWidth: implicitContentWidth + 26
    implicitHeight: implicitContentHeight + 8
    hoverEnabled: true
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.45
    containmentMask: hitShape

    background: Rectangle {
        radius: height / 2
        color: root.backgroundColor
        border.color: root.borderColor
        border.width: 1
    }

    contentItem: Text {
        text: root.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Fonts.nunito12Heavy
        color: root.foregroundColor
    }

    RoundedHitShape {
        id: hitShape
        anchors.fill: parent
    }
}
