import QtQuick
import Tarnova.Views.Design

// A small key glyph for a Command shortcut: the Command symbol, then the
// shortcut text without its first character. Where the shortcut key is not
// Command, `modifierText` ("Ctrl") stands in the symbol's place.
Item {
    id: root

    property string symbol: ""
    property string modifierText: ""
    property real textScale: Appearance.catalogTextScale

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 3

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: 5
        color: Colors.shadow
    }

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Colors.whiteOverlay55
        border.color: Colors.whiteOverlay90
        border.width: 1
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 1

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.modifierText === ""
            name: "command"
            pointSize: 8.5 * root.textScale
            bold: true
            color: Colors.ink
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.modifierText !== ""
            text: root.modifierText + "+"
            textFormat: Text.PlainText
            font: Fonts.catalogFont(Fonts.mono, 9.5, Font.Bold, root.textScale)
            color: Colors.ink
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Metrics.withoutFirstCharacter(root.symbol)
            textFormat: Text.PlainText
            font: Fonts.catalogFont(Fonts.mono, 9.5, Font.Bold, root.textScale)
            color: Colors.ink
        }
    }
}
