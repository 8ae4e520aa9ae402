import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// One adoptable app in the adopt-ignore picker: icon, name and the button
// that puts it on the ignore list.
Item {
    id: root

    required property CaskViewServices services
    property var cask
    property string name
    // The button's name for screen readers: it names the app.
    property string buttonAccessibleName

    signal ignoreRequested()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 16

    RowHairline {}

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        CaskIconView {
            services: root.services
            cask: root.cask
            size: 28
        }

        Text {
            objectName: "pickerName"
            Layout.fillWidth: true
            text: root.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Fonts.nunito13Heavy
            color: Colors.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        PillButton {
            objectName: "ignoreButton"
            Accessible.name: root.buttonAccessibleName
            Layout.leftMargin: 10
            title: Localized.text("Ignore")
            backgroundColor: Colors.amberFill
            borderColor: Colors.amberStroke
            foregroundColor: Colors.amberText
            onClicked: root.ignoreRequested()
        }
    }
}
