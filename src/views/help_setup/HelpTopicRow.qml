import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// One topic in the help window's sidebar: its symbol and name, on the
// accent fill while it is the topic shown.
T.AbstractButton {
    id: root

    property string title
    property string symbol
    property bool selected: false

    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(30, implicitContentHeight + 10)
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selected: selected

    background: Rectangle {
        radius: 8
        color: root.selected ? Colors.accentFill : root.hovered ? Colors.whiteOverlay50 : "transparent"
        border.width: root.selected ? 1 : 0
        border.color: Colors.accentStroke
    }

    contentItem: Row {
        spacing: 8

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            pointSize: 13
            color: root.selected ? Colors.accentText : Colors.inkMuted
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            // What is left beside the symbol; a long name ends in an ellipsis.
            width: Math.min(implicitWidth, Math.max(0, root.availableWidth - x))
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Fonts.nunito13Semibold
            color: root.selected ? Colors.ink : Colors.inkSoft
        }
    }
}
