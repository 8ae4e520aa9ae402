import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A one-line field for a path, in the monospaced font, on a rounded field.
T.TextField {
    id: root

    implicitWidth: Math.max(160, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(28, contentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignLeft
    selectByMouse: true
    font: Fonts.mono10_5
    color: Colors.ink
    placeholderTextColor: Colors.inkFaint
    selectionColor: Colors.accentFill
    selectedTextColor: Colors.ink
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: 7
        color: Colors.whiteOverlay50
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Colors.accentStroke : Colors.whiteOverlay90
    }

    Text {
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height
        verticalAlignment: Text.AlignVCenter
        visible: root.length === 0 && !root.preeditText
        text: root.placeholderText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: root.font
        color: root.placeholderTextColor
    }
}
