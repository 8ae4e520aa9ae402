import QtQuick
import Tarnova.Views.Cask

// A cask's initial on a soft tile, in the icon's place.
Rectangle {
    id: root

    property string title
    property real side: 44

    implicitWidth: side
    implicitHeight: side
    radius: side * 0.28
    color: Colors.whiteOverlay50
    border.color: Colors.whiteOverlay90
    border.width: 1

    Text {
        anchors.centerIn: parent
        text: root.title.length > 0 ? root.title.charAt(0).toUpperCase() : ""
        textFormat: Text.PlainText
        font: Fonts.catalogFont(Fonts.baloo, root.side * 0.45, Font.ExtraBold, 1)
        color: Colors.accent
    }
}
