pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Settings

// The settings window's tabs: a symbol over a title each, the chosen one on
// an accent tile. Choosing a tab changes the application's selection, and a
// change of the selection from elsewhere moves the tab.
Row {
    id: root

    required property SettingsSelection selection

    spacing: 4
    Accessible.role: Accessible.PageTabList

    Repeater {
        model: root.selection.tabs

        SettingsTabButton {
            required property int index
            required property var modelData
            objectName: "tab" + index
            title: modelData.title
            symbol: modelData.symbol
            selected: root.selection.index === index
            onClicked: root.selection.index = index
        }
    }
}
