import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The header above a group of the import sheet's list: the done mark over
// the entries already here, a warning over those that cannot be imported.
Item {
    id: root

    property string text
    property bool isWarning: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 16

    RowHairline {}

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        BrewfileDoneMark {
            visible: !root.isWarning
            size: 16
        }

        SymbolIcon {
            visible: root.isWarning
            name: "exclamationmark.triangle"
            pointSize: 16
            bold: true
            color: Colors.amberText
        }

        Text {
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito11Semibold
            color: Colors.inkMuted
        }
    }
}
