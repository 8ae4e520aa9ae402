import QtQuick
import Tarnova.Views.Main

// PLACEHOLDER: holds the shelf-setup page's place in the detail column
// until the shelf-setup page lands; replaced by ShelfSetupView.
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
