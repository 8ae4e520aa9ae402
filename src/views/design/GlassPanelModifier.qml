import QtQuick
import Tarnova.Views.Design

// Sets its content on a rounded glass panel with a light edge and a soft
// shadow: cards with radius 18 on the card surface, the top bar with 24 on
// the panel surface, the hero card with 20 on the sheet surface.
Item {
    id: root

    property real radius: 18
    property color surface: Colors.cardSurface
    property color shadow: Colors.shadow
    default property alias content: holder.data

    implicitWidth: holder.children.length > 0 ? holder.children[0].implicitWidth : 0
    implicitHeight: holder.children.length > 0 ? holder.children[0].implicitHeight : 0

    GlassPanelSurface {
        id: glass
        anchors.fill: parent
        anchors.margins: -glass.shadowMargin
        radius: root.radius
        surface: root.surface
        shadowColor: root.shadow
        edgeTop: Colors.whiteOverlay90
        edgeBottom: Colors.whiteOverlay75
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
