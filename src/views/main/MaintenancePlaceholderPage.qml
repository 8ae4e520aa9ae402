import QtQuick
import Tarnova.Views.Main

// PLACEHOLDER: holds the maintenance page's place in the detail column
// until the maintenance page lands; replaced by MaintenanceView.
Item {
    id: root

    implicitWidth: 600
    implicitHeight: 300

    BarrelMark {
        anchors.centerIn: parent
        width: 56
        height: 56
        opacity: 0.6
    }
}
