import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Main

// An item of the menu bar's menus: its shortcut at the trailing end, as
// desktop menus show it, and a round mark for an item that is one of a
// choice of one (an action in an exclusive group), a check box otherwise.
MenuItem {
    id: control

    objectName: control.action && control.action.objectName !== "" ? control.action.objectName + "Item" : ""

    // The shortcut as this system writes it; empty for none.
    readonly property string shortcutText: control.action && control.action.shortcut
                                           ? KeyboardShortcuts.nativeText(control.action.shortcut) : ""
    readonly property bool exclusive: control.action !== null && control.action.ActionGroup.group !== null
                                      && control.action.ActionGroup.group.exclusive
    readonly property color ink: control.down || control.highlighted ? control.palette.highlightedText
                                                                     : control.palette.text

    // Without ids inside, so that the style may still defer making it.
    contentItem: RowLayout {
        spacing: 0

        Text {
            Layout.leftMargin: control.checkable ? control.indicator.width + control.spacing : 0
            Layout.alignment: Qt.AlignVCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.ink
        }

        Item {
            Layout.fillWidth: true
        }

        Text {
            objectName: "menuShortcut"
            visible: text !== ""
            Layout.leftMargin: 32
            Layout.alignment: Qt.AlignVCenter
            text: control.shortcutText
            textFormat: Text.PlainText
            font: control.font
            color: control.ink
        }
    }

    indicator: Item {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        visible: control.checkable

        // A choice of one: a ring, filled in the middle when chosen.
        Rectangle {
            objectName: "choiceMark"
            visible: control.exclusive
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.color: control.ink
            border.width: 1

            Rectangle {
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                color: control.ink
                visible: control.checked
            }
        }

        // A switch of its own: a box with a tick when on.
        Rectangle {
            objectName: "checkMark"
            visible: !control.exclusive
            anchors.fill: parent
            radius: 2
            color: "transparent"
            border.color: control.ink
            border.width: 1

            SymbolIcon {
                anchors.centerIn: parent
                visible: control.checked
                name: "checkmark"
                pointSize: 9
                color: control.ink
            }
        }
    }
}
