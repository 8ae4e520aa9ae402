pragma ComponentBehavior: Bound

import QtQuick
import Tarnova.Views.Cask

// The platform's indeterminate activity indicator: eight ticks fading round
// a circle that turns. 16 points is the small control size, 10 the mini one.
Item {
    id: root

    property real size: 16
    property color color: Colors.inkMuted

    implicitWidth: size
    implicitHeight: size

    Item {
        id: wheel
        anchors.fill: parent

        Repeater {
            model: 8

            Rectangle {
                id: tick
                required property int index
                x: (wheel.width - width) / 2
                width: Math.max(1.5, root.size * 0.13)
                height: root.size * 0.3
                radius: width / 2
                color: root.color
                opacity: 0.2 + 0.8 * tick.index / 7
                transform: Rotation {
                    origin.x: tick.width / 2
                    origin.y: root.size / 2
                    angle: tick.index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
