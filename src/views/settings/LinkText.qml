import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A link in the accent colour, underlined while the pointer is on it. The
// owner decides what activating it opens.
T.AbstractButton {
    id: root

    signal activated

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    hoverEnabled: true
    Accessible.role: Accessible.Link
    Accessible.name: root.text
    onClicked: root.activated()

    Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        font: Fonts.nunito12_5Semibold
        color: Colors.accentText
    }

    Rectangle {
        visible: root.hovered
        y: label.baselineOffset + 2
        width: label.width
        height: 1
        color: Colors.accentText
    }
}
