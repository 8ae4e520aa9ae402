import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A symbol padded by 7 points on a circle with a light ring; a press counts
// only inside the circle. The uninstall glyph of a cask's Homebrew row.
T.AbstractButton {
    id: root

    property string symbolName: "trash"
    // The caption font's size.
    property real symbolPointSize: 10
    property color symbolColor: Colors.inkMuted

    implicitWidth: glyph.implicitWidth + 14
    implicitHeight: implicitWidth
    hoverEnabled: true
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.45
    containmentMask: hitShape

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Colors.whiteOverlay50
        border.color: Colors.whiteOverlay75
        border.width: 1

        SymbolIcon {
            id: glyph
            anchors.centerIn: parent
            name: root.symbolName
            pointSize: root.symbolPointSize
            color: root.symbolColor
        }
    }

    RoundedHitShape {
        id: hitShape
        anchors.fill: parent
    }
}
