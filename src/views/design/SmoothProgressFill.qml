import QtQuick
import Tarnova.Views.Design

// A determinate fill from the leading edge. Shown, it starts at the current
// fraction and follows later values within 0.2 seconds (at once under reduced
// motion); hidden, it keeps up without animating.
CapsuleBar {
    id: root

    property real fraction: 0
    property real displayedFraction: fraction

    barX: 0
    barWidth: width * displayedFraction

    Behavior on displayedFraction {
        enabled: root.visible && !Appearance.reduceMotion

        NumberAnimation {
            duration: 200
            easing.type: Easing.Linear
        }
    }
}
