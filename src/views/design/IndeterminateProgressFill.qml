import QtQuick
import Tarnova.Views.Design

// A bar sweeping from just outside the leading edge to just outside the
// trailing one, over and over; under reduced motion it rests at the leading edge.
CapsuleBar {
    id: root

    property real sweepX

    roundedBar: true
    barWidth: Math.max(24, width * 0.34)
    barX: Appearance.reduceMotion ? 0 : sweepX

    NumberAnimation on sweepX {
        from: -root.barWidth
        to: root.width
        duration: 1150
        loops: Animation.Infinite
        running: root.visible && !Appearance.reduceMotion
    }
}
