pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The disk card's bar: one segment per category, the largest first, each
// as wide as its share of everything measured, in a capsule that cuts them off.
Item {
    id: root

    required property DiskUsageCardModel card

    implicitWidth: 320
    implicitHeight: 16

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Colors.whiteOverlay50
    }

    Repeater {
        model: root.card

        CapsuleBar {
            required property string category
            required property real barFraction
            required property real barOffset
            required property color categoryColor
            required property real barOpacity
            objectName: "segment-" + category
            anchors.fill: parent
            color: categoryColor
            opacity: barOpacity
            barX: barOffset * width
            barWidth: barFraction * width
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.color: Colors.whiteOverlay75
        border.width: 1
    }
}
