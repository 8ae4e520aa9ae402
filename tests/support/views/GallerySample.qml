import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// One labelled sample of a gallery page: its items in a row, at their own
// width, or `sampleWidth` wide when `stretch` (for controls that take the width offered).
ColumnLayout {
    id: root

    property string label
    property real sampleWidth: 280
    property bool stretch: false
    default property alias sample: holder.data

    spacing: 4

    Text {
        text: root.label
        textFormat: Text.PlainText
        font: Fonts.mono10_5
        color: Colors.inkFaint
    }

    RowLayout {
        id: holder
        Layout.preferredWidth: root.stretch ? root.sampleWidth : implicitWidth
        Layout.maximumWidth: root.stretch ? root.sampleWidth : implicitWidth
        spacing: 8
    }
}
