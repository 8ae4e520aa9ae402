import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// One tab of the settings window.
T.AbstractButton {
    id: root

    property string title
    property string symbol
    property bool selected

    implicitWidth: Math.max(72, label.implicitWidth + 20)
    implicitHeight: 52
    hoverEnabled: true
    Accessible.role: Accessible.PageTab
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.selected

    background: Rectangle {
        radius: 10
        color: root.selected ? Colors.accentFill : (root.hovered ? Colors.whiteOverlay50 : "transparent")
        border.width: root.selected ? 1 : 0
        border.color: Colors.accentStroke
    }

    SymbolIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 7
        name: root.symbol
        color: root.selected ? Colors.accentText : Colors.inkSoft
        pointSize: 17
        Accessible.ignored: true
    }

    Text {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        text: root.title
        textFormat: Text.PlainText
        font: Fonts.nunito11Semibold
        color: root.selected ? Colors.accentText : Colors.inkSoft
    }
}
