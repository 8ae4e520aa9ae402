import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The top bar of the utility pages: the page's title and, when there is
// one, a summary at the trailing end, on a fully rounded glass panel.
GlassPanelModifier {
    id: root

    property string title
    // Empty: no summary.
    property string summary

    radius: height / 2
    surface: Colors.panelSurface
    shadow: Colors.shadow
    implicitWidth: row.implicitWidth + row.anchors.leftMargin + row.anchors.rightMargin
    implicitHeight: row.implicitHeight + row.anchors.topMargin + row.anchors.bottomMargin

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 10

        Text {
            objectName: "utilityTitle"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Fonts.baloo18Heavy
            color: Colors.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 10
        }

        Text {
            objectName: "utilitySummary"
            visible: root.summary !== ""
            text: root.summary
            textFormat: Text.PlainText
            font: Fonts.nunito11_5Semibold
            color: Colors.inkFaint
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
