import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// One group of a settings form: an optional heading over a glass panel that
// holds the group's rows.
ColumnLayout {
    id: root

    property string title
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 6

    Text {
        visible: root.title.length > 0
        leftPadding: 4
        text: root.title
        textFormat: Text.PlainText
        font: Fonts.nunito12Heavy
        color: Colors.inkMuted
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }

    GlassPanelModifier {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        radius: 14
        surface: Colors.cardSurface

        ColumnLayout {
            id: body
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 10
        }
    }
}
