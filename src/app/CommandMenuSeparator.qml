import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design

// A separator of the menu bar's menus that can be seen on the menu's ground
// in light and dark alike.
MenuSeparator {
    id: control

    contentItem: Rectangle {
        implicitWidth: 188
        implicitHeight: 1
        color: Metrics.ruleColor(control.palette.base, control.palette.text)
    }
}
