import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// One page of a view gallery: the window backdrop under a column of samples.
Item {
    id: root

    property string title
    default property alias samples: column.data

    implicitWidth: Math.max(column.implicitWidth, heading.implicitWidth) + 48
    implicitHeight: heading.implicitHeight + 12 + column.implicitHeight + 48

    WindowBackdrop {
        anchors.fill: parent
    }

    Text {
        id: heading
        x: 24
        y: 24
        text: root.title
        textFormat: Text.PlainText
        font: Fonts.baloo18Heavy
        color: Colors.ink
    }

    ColumnLayout {
        id: column
        x: 24
        y: heading.y + heading.height + 12
        width: root.width - 48
        spacing: 14
    }
}
