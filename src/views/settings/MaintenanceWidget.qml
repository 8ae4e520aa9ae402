import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// A widget of the maintenance page: its title, a detail line, and a status
// line beside the control that acts on it (the `action` items).
GlassPanelModifier {
    id: root

    property string title
    property string detail
    property string statusText
    property color statusColor: Colors.inkFainter
    default property alias action: statusRow.data

    implicitWidth: column.implicitWidth + 36
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 18
        y: 16
        width: root.width - 36
        spacing: 6

        Text {
            text: root.title
            textFormat: Text.PlainText
            font: Fonts.baloo16Heavy
            color: Colors.ink
        }

        Text {
            objectName: "widgetDetail"
            Layout.fillWidth: true
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito11Semibold
            color: Colors.inkMuted
        }

        RowLayout {
            id: statusRow
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 8

            Text {
                objectName: "widgetStatus"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: root.statusText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.mono10_5
                color: root.statusColor
            }
        }
    }
}
