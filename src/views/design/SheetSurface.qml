import QtQuick
import Tarnova.Views.Design

// The ground of a sheet: the sheet surface over the window's solid colour,
// so that the dimmed page behind never shows through the text.
Item {
    id: root

    property real radius: 14

    GlassPanelSurface {
        anchors.fill: parent
        anchors.margins: -shadowMargin
        radius: root.radius
        surface: Colors.surfaceSolid
        shadowColor: Colors.shadowStrong
        edgeTop: Colors.whiteOverlay90
        edgeBottom: Colors.whiteOverlay75
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Colors.sheetSurface
    }
}
