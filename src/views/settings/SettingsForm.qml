import QtQuick
import QtQuick.Layouts

// A settings pane: its sections from the top, with room on every edge. A
// pane taller than the window scrolls.
Flickable {
    id: root

    default property alias sections: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    boundsBehavior: Flickable.StopAtBounds
    implicitWidth: column.implicitWidth + 48
    implicitHeight: contentHeight

    ColumnLayout {
        id: column
        x: 24
        y: 18
        width: root.width - 48
        spacing: 14
    }
}
