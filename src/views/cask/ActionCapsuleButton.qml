import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// A button whose label is the action's capsule; a press anywhere on the
// capsule, padding included, counts.
T.AbstractButton {
    id: root

    property int actionStyle: ActionStyle.Install
    property bool fullWidth: false
    readonly property ActionStyle style: ActionStyle {
        kind: root.actionStyle
    }

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    Layout.fillWidth: fullWidth
    hoverEnabled: true
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.45
    containmentMask: hitShape
    // Named by the title its capsule shows.
    Accessible.name: style.title

    contentItem: ActionCapsuleLabel {
        actionStyle: root.actionStyle
        fullWidth: root.fullWidth
    }

    RoundedHitShape {
        id: hitShape
        anchors.fill: parent
    }
}
