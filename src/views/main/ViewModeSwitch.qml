pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// Grid and list side by side on a capsule; the current one is drawn on an
// ink capsule. Pressing either chooses it, also when it is already chosen.
Rectangle {
    id: root

    // "grid" or "list".
    property string mode: "grid"

    signal chosen(string mode)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: Colors.whiteOverlay50
    border.color: Colors.whiteOverlay90
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent

        Repeater {
            model: [{"mode": "grid", "symbol": "square.grid.2x2", "title": Localized.text("Grid")},
                    {"mode": "list", "symbol": "list.bullet", "title": Localized.text("List")}]

            // A radio button, checked while its mode is the current one, so
            // that a screen reader hears which is chosen.
            T.RadioButton {
                id: button
                required property var modelData
                readonly property bool selected: modelData.mode === root.mode
                objectName: "viewMode_" + modelData.mode
                implicitWidth: 34
                implicitHeight: 22
                opacity: pressed ? 0.7 : 1
                checked: button.selected
                Accessible.name: modelData.title
                containmentMask: hitShape
                onClicked: root.chosen(modelData.mode)

                background: Rectangle {
                    radius: height / 2
                    color: button.selected ? Colors.ink : "transparent"
                }

                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: button.modelData.symbol
                        pointSize: 11
                        bold: true
                        color: button.selected ? Colors.surfaceSolid : Colors.inkSoft
                    }
                }

                RoundedHitShape {
                    id: hitShape
                    anchors.fill: parent
                }
            }
        }
    }
}
