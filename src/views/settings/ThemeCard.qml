import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A theme to choose: its preview on a rounded tile, marked in the accent
// colour while it is the stored theme, with its title under it. A radio
// button of its own, checked while selected, so that a screen reader hears
// which theme is chosen: Qt writes a button's own checked state over one
// given to its accessible properties when a screen reader starts.
T.RadioButton {
    id: root

    property string theme
    property string title
    property bool selected
    property string accessibleName

    implicitWidth: Math.max(tile.width, caption.implicitWidth)
    implicitHeight: tile.height + 6 + caption.implicitHeight
    hoverEnabled: true
    checked: root.selected
    Accessible.name: root.accessibleName

    Rectangle {
        id: tile
        anchors.horizontalCenter: parent.horizontalCenter
        width: 104 + 16
        height: 67 + 16
        radius: 14
        color: root.selected ? Colors.accentFill : (root.hovered ? Colors.whiteOverlay50 : "transparent")
        border.width: 2
        border.color: root.selected ? Colors.accent : "transparent"

        ThemePreview {
            x: 8
            y: 8
            width: 104
            height: 67
            theme: root.theme
        }
    }

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        y: tile.height + 6
        text: root.title
        textFormat: Text.PlainText
        font: Fonts.nunito12_5Semibold
        color: root.selected ? Colors.ink : Colors.inkMuted
    }
}
