import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design

// The part of a sheet between its title and its answers, in the sheet's
// column: as tall as what it holds while the window has room for the sheet,
// and scrolled in what is left when it has not.
Flickable {
    id: root

    default property alias content: column.data
    property alias spacing: column.spacing

    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredHeight: column.implicitHeight
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: ThinScrollBar {
        id: scrollBar
    }

    ColumnLayout {
        id: column
        width: root.width - scrollBar.reservedWidth
        spacing: 10
    }
}
