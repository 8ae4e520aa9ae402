import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// A labelled row of a form: the label at the leading edge, the value at the trailing one.
RowLayout {
    id: root

    property string label
    default property alias value: holder.data

    Layout.fillWidth: true
    spacing: 12

    Text {
        Layout.alignment: Qt.AlignVCenter
        text: root.label
        textFormat: Text.PlainText
        font: Fonts.nunito13Semibold
        color: Colors.ink
    }

    Item {
        Layout.fillWidth: true
    }

    RowLayout {
        id: holder
        Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
        spacing: 10
    }
}
