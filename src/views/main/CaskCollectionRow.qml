pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Main

// One row of a cask list model: a row of cards 14 apart from the leading
// edge, or one cask's list row.
Item {
    id: root

    // Entries of MainWindowModel.caskEntry: a grid row's casks, or the one cask of a list row.
    property var casks: []
    property bool listMode: false
    property real cardWidth: 280

    signal categorySelected(string categoryId)

    implicitWidth: listMode ? 600 : cards.implicitWidth
    implicitHeight: listMode ? (listRows.count > 0 ? listRows.itemAt(0).implicitHeight : 0) : cards.implicitHeight

    Row {
        id: cards
        visible: !root.listMode
        spacing: 14

        Repeater {
            model: root.listMode ? [] : root.casks

            StandInCaskCard {
                required property var modelData
                width: root.cardWidth
                entry: modelData
                onCategorySelected: categoryId => root.categorySelected(categoryId)
            }
        }
    }

    Repeater {
        id: listRows
        model: root.listMode && root.casks.length > 0 ? 1 : 0

        CaskListRow {
            width: root.width
            entry: root.casks[0]
        }
    }
}
