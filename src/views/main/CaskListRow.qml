import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design

// One cask of a list: its row with 6 above and below, then a hairline.
Column {
    id: root

    required property CaskViewServices services
    // The list whose entry at `entryIndex` the row shows.
    property CaskEntryList entries: null
    property int entryIndex: -1
    // The localisation key of a caption above the name; empty for none.
    property string eyebrow
    property bool isAdoptPage: false

    Item {
        width: root.width
        height: row.implicitHeight + 12

        CaskRowView {
            id: row
            y: 6
            width: parent.width
            services: root.services
            entries: root.entries
            entryIndex: root.entryIndex
            eyebrow: root.eyebrow
            isAdoptPage: root.isAdoptPage
        }
    }

    Rectangle {
        width: root.width
        height: 1
        color: Colors.whiteOverlay75
    }
}
