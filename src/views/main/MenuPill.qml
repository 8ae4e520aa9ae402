pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A top-bar menu: a neutral pill naming the current choice that opens a
// popover of rows below itself. Choosing a row reports it and closes the
// popover; a press outside it or Escape closes it too.
Item {
    id: root

    property string symbol
    property string label
    // What a screen reader calls the pill (what it chooses, then the choice) and its menu.
    property string accessibleName
    property string menuTitle
    // Each row: "value" and "title".
    property var rows: []
    property int current: -1
    property real menuWidth: 190
    // Whether the popover is presented; the pill inverts it, the popover resets it when it closes.
    property bool menuShown: false

    signal chosen(int value)

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight

    TopBarPill {
        id: pill
        anchors.fill: parent
        symbol: root.symbol
        label: root.label
        Accessible.name: root.accessibleName
        onClicked: root.menuShown = !root.menuShown
    }

    // The popover is made when it first opens, as most menus never do, and
    // then kept, so that it closes through its own steps (the flag reset, the
    // keyboard handed back) rather than going with its item.
    property bool popoverMade: false

    Repeater {
        model: root.menuShown || root.popoverMade ? 1 : 0

        Item {
            Component.onCompleted: root.popoverMade = true

            PopupMenu {
                id: popover
                objectName: "menuPopover"
                parent: root
                y: pill.height + 6
                x: Math.round((pill.width - width) / 2)
                width: root.menuWidth
                padding: 8
                title: root.menuTitle
                opener: pill
                // The keyboard starts on the current choice.
                startIndex: Math.max(0, root.rows.findIndex(row => row.value === root.current))
                // A menu whose pill is hidden (the period and window menus share their flag) never opens.
                visible: root.menuShown && root.visible
                closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                onClosed: root.menuShown = false

                // Opaque, as the rows would otherwise be read against the cards behind.
                background: GlassPanelModifier {
                    radius: 12
                    surface: Colors.surfaceSolid
                    shadow: Colors.shadowStrong
                }

                Column {
                    spacing: 2

                    Repeater {
                        model: root.rows

                        MenuRow {
                            required property var modelData
                            required property int index
                            objectName: "menuRow" + index
                            width: popover.availableWidth
                            title: modelData.title
                            selected: modelData.value === root.current
                            onClicked: {
                                root.chosen(modelData.value);
                                root.menuShown = false;
                            }
                        }
                    }
                }
            }
        }
    }
}
