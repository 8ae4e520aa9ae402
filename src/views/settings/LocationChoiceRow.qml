import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design

// One choice of the Homebrew location: a radio button with the choice's
// title, the selected choice's mark (green when usable, red when not) and,
// for a standard location, its `brew` path, which can be selected and copied.
T.RadioButton {
    id: root

    // Empty for the custom choice.
    property string brewPath
    property bool invalid

    Layout.fillWidth: true
    leftPadding: indicator.width + 8
    implicitWidth: leftPadding + implicitContentWidth
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight)
    hoverEnabled: true
    Accessible.name: root.text

    indicator: Rectangle {
        y: 1
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: root.checked ? Colors.accent : Colors.whiteOverlay50
        border.width: root.checked ? 0 : 1
        border.color: Colors.inkFaint

        Rectangle {
            anchors.centerIn: parent
            visible: root.checked
            width: 6
            height: 6
            radius: 3
            color: Colors.fixedCream
        }
    }

    contentItem: Column {
        spacing: 2

        Row {
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                font: Fonts.nunito13Semibold
                color: Colors.ink
            }

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.checked
                name: root.invalid ? "xmark.circle.fill" : "checkmark.circle.fill"
                color: root.invalid ? Colors.accentText : Colors.sageText
                pointSize: 12
                Accessible.ignored: true
            }
        }

        TextEdit {
            visible: root.brewPath.length > 0
            text: root.brewPath
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: Fonts.mono10_5
            color: Colors.inkMuted
            selectionColor: Colors.accentFill
            selectedTextColor: Colors.ink
        }
    }
}
