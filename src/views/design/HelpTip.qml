import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// The help text of a control, shown while the pointer rests on it.
T.ToolTip {
    id: root

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 6 : 0
    delay: Appearance.settings.toolTipDelay
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    implicitWidth: Math.min(260, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.nunito11Semibold
        color: Colors.ink
    }

    background: Rectangle {
        radius: 6
        color: Colors.surfaceSolid
        border.color: Colors.whiteOverlay90
        border.width: 1
    }
}
