import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The import's progress: a capsule track with the terracotta fill from the
// leading edge, moving linearly when the fraction changes.
Item {
    id: root

    // 0 to 1.
    property real fraction: 0

    implicitWidth: 200
    implicitHeight: 8

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Colors.whiteOverlay50
        border.width: 1
        border.color: Colors.whiteOverlay75
    }

    Rectangle {
        objectName: "progressFill"
        height: parent.height
        width: Math.max(0, Math.min(1, root.fraction)) * root.width
        visible: width > 0
        radius: height / 2
        color: Colors.fixedTerracotta

        Behavior on width {
            enabled: !Appearance.reduceMotion
            NumberAnimation {
                duration: 150
                easing.type: Easing.Linear
            }
        }
    }
}
