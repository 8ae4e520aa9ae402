import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Main

// One cask of a list: its row with 6 above and below, then a hairline.
Column {
    id: root

    // An entry of MainWindowModel.caskEntry.
    property var entry: ({})
    property string eyebrow

    Item {
        width: root.width
        height: row.implicitHeight + 12

        StandInCaskRow {
            id: row
            y: 6
            width: parent.width
            entry: root.entry
            eyebrow: root.eyebrow
        }
    }

    Rectangle {
        width: root.width
        height: 1
        color: Colors.whiteOverlay75
    }
}
