import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The 1-point line along the top edge of a row of the shelf page and its sheets.
Rectangle {
    anchors.top: parent ? parent.top : undefined
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: 1
    color: Colors.whiteOverlay75
}
