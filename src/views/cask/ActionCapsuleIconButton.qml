import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The action's symbol alone on its capsule, at least 44 points wide and
// taking the width offered; its title is the help text and the accessible name.
T.AbstractButton {
    id: root

    property int actionStyle: ActionStyle.Open
    readonly property ActionStyle style: ActionStyle {
        kind: root.actionStyle
    }

    implicitWidth: 44
    implicitHeight: 28
    Layout.fillWidth: true
    Layout.minimumWidth: 44
    hoverEnabled: true
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.45
    containmentMask: hitShape
    Accessible.name: style.title

    contentItem: Rectangle {
        radius: height / 2
        color: root.style.fillColor
        border.color: root.style.strokeColor
        border.width: 1

        SymbolIcon {
            anchors.centerIn: parent
            name: root.style.symbolName
            pointSize: root.style.symbolPointSize
            bold: true
            color: root.style.textColor
        }
    }

    RoundedHitShape {
        id: hitShape
        anchors.fill: parent
    }

    HelpTip {
        text: root.style.title
        visible: root.hovered
    }
}
