pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Main

// One row of a cask list model: a row of cards 14 apart from the leading
// edge, or one cask's list row. Each card's presenter reads its cask from
// the list, so a row given other casks keeps its cards and only what
// differs is drawn anew.
Item {
    id: root

    required property CaskViewServices services
    required property CaskEntryList list
    // Where the row's casks start in the list, and how many it holds.
    property int firstIndex: 0
    property int cardCount: 0
    // The most cards a row holds: a row given fewer hides the rest instead
    // of building its cards anew, as a repeater does when its count changes.
    property int columns: 1
    property bool listMode: false
    property real cardWidth: 280
    property bool isAdoptPage: false
    // Kept by its list for reuse, showing nothing.
    property bool parked: false

    signal categorySelected(string categoryId)

    implicitWidth: listMode ? 640 : cards.implicitWidth
    implicitHeight: listMode ? (listRows.count > 0 ? listRows.itemAt(0).implicitHeight : 0) : cards.implicitHeight

    Row {
        id: cards
        visible: !root.listMode
        spacing: 14

        // By count, so that a row given other casks keeps its cards.
        Repeater {
            model: root.listMode ? 0 : Math.max(root.columns, root.cardCount)

            CaskCardView {
                required property int index
                visible: index < root.cardCount
                width: root.cardWidth
                services: root.services
                entries: root.list
                entryIndex: index < root.cardCount ? root.firstIndex + index : -1
                isAdoptPage: root.isAdoptPage
                onSelectCategory: categoryId => root.categorySelected(categoryId)
            }
        }
    }

    Repeater {
        id: listRows
        model: root.listMode && root.cardCount > 0 ? 1 : 0

        CaskListRow {
            width: root.width
            services: root.services
            entries: root.list
            entryIndex: root.firstIndex
            isAdoptPage: root.isAdoptPage
        }
    }
}
