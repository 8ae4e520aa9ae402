import QtQuick
import Tarnova.Views.Design

// The platform's indeterminate activity indicator: eight ticks fading round
// a circle that turns. 16 points is the small control size, 10 the mini one.
Item {
    id: root

    property real size: 16
    property color color: Colors.inkMuted

    implicitWidth: size
    implicitHeight: size

    ActivityWheel {
        anchors.fill: parent
        color: root.color

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
