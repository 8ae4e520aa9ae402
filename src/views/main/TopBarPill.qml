import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// The top bar's capsule buttons (greedy toggle, Update All, the menus): a
// bold symbol, or a small spinner in its place, and a label in one colour
// on a filled, edged capsule that is its whole hit area.
T.AbstractButton {
    id: root

    property string symbol
    property bool showsProgress: false
    property string label
    property string help
    property color foreground: Colors.ink
    property color fill: Colors.whiteOverlay50
    property color edge: Colors.whiteOverlay90

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 10
    hoverEnabled: true
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.45
    containmentMask: hitShape
    Accessible.name: label

    background: Rectangle {
        radius: height / 2
        color: root.fill
        border.color: root.edge
        border.width: 1
    }

    Item {
        anchors.fill: parent

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.showsProgress
                name: root.symbol
                pointSize: 10
                bold: true
                color: root.foreground
            }

            ActivityIndicator {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.showsProgress
                size: 10
                color: root.foreground
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                textFormat: Text.PlainText
                font: Fonts.nunito12Heavy
                color: root.foreground
            }
        }
    }

    HelpTip {
        visible: root.help !== "" && root.hovered
        text: root.help
    }

    RoundedHitShape {
        id: hitShape
        anchors.fill: parent
    }
}
