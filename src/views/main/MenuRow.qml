import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// One row of a top-bar menu: its title and, on the selected row, a check
// mark on an accent capsule. The whole row is its hit area. One choice of
// the menu's, so a radio button, checked on the selected row.
T.RadioButton {
    id: root

    property string title
    property bool selected: false

    implicitWidth: label.implicitWidth + 8 + check.implicitWidth + 20
    implicitHeight: Math.max(label.implicitHeight, check.implicitHeight) + 10
    hoverEnabled: true
    opacity: pressed ? 0.7 : 1
    checked: root.selected
    Accessible.name: title

    background: Rectangle {
        radius: height / 2
        color: root.selected ? Colors.accentFill : "transparent"
    }

    Item {
        anchors.fill: parent

        Text {
            id: label
            x: 10
            width: parent.width - 20 - (check.visible ? check.width + 8 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: root.selected ? Fonts.nunito13HeavyAlt : Fonts.nunito13Semibold
            color: root.selected ? Colors.accentText : Colors.inkSoft
        }

        SymbolIcon {
            id: check
            visible: root.selected
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark"
            pointSize: 10
            bold: true
            color: Colors.accentText
        }
    }
}
