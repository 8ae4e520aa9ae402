import QtQuick
import QtQuick.Layouts

// A settings pane: its sections from the top, with room on every edge. The
// settings window scrolls a pane taller than the room it has.
Item {
    id: root

    default property alias sections: column.data

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 36

    ColumnLayout {
        id: column
        x: 24
        y: 18
        width: root.width - 48
        spacing: 14
    }
}
