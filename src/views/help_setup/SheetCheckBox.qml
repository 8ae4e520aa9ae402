import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// A checkbox of the import sheet: a small rounded box, filled with the
// accent and ticked while checked, with an optional label beside it.
T.CheckBox {
    id: root

    // Empty: the box alone (the label still names it for accessibility).
    property string label
    property bool showsLabel: label !== ""

    text: label
    spacing: 8
    padding: 0
    hoverEnabled: true
    implicitWidth: implicitIndicatorWidth + (showsLabel ? spacing + implicitContentWidth : 0)
    implicitHeight: Math.max(implicitIndicatorHeight, showsLabel ? implicitContentHeight : 0)
    Accessible.name: label

    indicator: Rectangle {
        x: 0
        y: Math.round((root.height - height) / 2)
        implicitWidth: 16
        implicitHeight: 16
        radius: 4
        color: root.checked ? Colors.accent : Colors.whiteOverlay90
        border.width: 1
        border.color: root.checked ? Colors.accent : (root.hovered ? Colors.inkMuted : Colors.inkFaint)
        opacity: root.enabled ? (root.pressed ? 0.7 : 1) : 0.45

        SymbolIcon {
            anchors.centerIn: parent
            visible: root.checked
            name: "checkmark"
            pointSize: 10
            bold: true
            color: Colors.fixedCream
        }
    }

    contentItem: Text {
        visible: root.showsLabel
        leftPadding: root.indicator.width + root.spacing
        text: root.label
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font: Fonts.nunito13Heavy
        color: Colors.ink
    }
}
