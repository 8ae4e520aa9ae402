pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Main

// One row of a cask list model: a row of cards 14 apart from the leading
// edge, or one cask's list row.
Item {
    id: root

    required property CaskViewServices services
    // Entries of MainWindowModel.caskEntry: a grid row's casks, or the one cask of a list row.
    property var casks: []
    property bool listMode: false
    property real cardWidth: 280
    property bool isAdoptPage: false

    signal categorySelected(string categoryId)

    implicitWidth: listMode ? 640 : cards.implicitWidth
    implicitHeight: listMode ? (listRows.count > 0 ? listRows.itemAt(0).implicitHeight : 0) : cards.implicitHeight

    Row {
        id: cards
        visible: !root.listMode
        spacing: 14

        // By count, so that a row given other casks keeps its cards and only rebinds them.
        Repeater {
            model: root.listMode ? 0 : root.casks.length

            CaskCardView {
                required property int index
                readonly property var modelData: root.casks[index] ?? root.casks[0]
                width: root.cardWidth
                services: root.services
                cask: modelData.cask
                localState: modelData.localState
                downloads: modelData.downloads
                categoryId: modelData.categoryId
                categoryName: modelData.categoryName
                subcategoryNames: modelData.subcategoryNames
                isAdoptPage: root.isAdoptPage
                onSelectCategory: categoryId => root.categorySelected(categoryId)
            }
        }
    }

    Repeater {
        id: listRows
        model: root.listMode && root.casks.length > 0 ? 1 : 0

        CaskListRow {
            width: root.width
            services: root.services
            entry: root.casks[0]
            isAdoptPage: root.isAdoptPage
        }
    }
}
