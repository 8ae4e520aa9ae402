pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// One boxed section of a help page: its headline with a symbol, then its
// paragraphs in the secondary colour, each wrapped to the width offered.
GlassPanelModifier {
    id: root

    property string title
    property string icon
    property list<string> paragraphs

    radius: 14
    implicitWidth: column.implicitWidth + 2 * column.anchors.margins
    implicitHeight: column.implicitHeight + 2 * column.anchors.margins

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            SymbolIcon {
                name: root.icon
                pointSize: 13
                bold: true
                color: Colors.accentText
                Layout.alignment: Qt.AlignTop
            }

            Text {
                objectName: "sectionTitle"
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito13Heavy
                color: Colors.ink
                Layout.fillWidth: true
            }
        }

        Repeater {
            model: root.paragraphs

            Text {
                required property string modelData
                objectName: "sectionParagraph"
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.15
                font: Fonts.nunito13Semibold
                color: Colors.inkMuted
                Layout.fillWidth: true
            }
        }
    }
}
