import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The icon of a Brewfile entry: its cask's icon when the catalogue knows the
// cask, else a tile with the token's first letter.
Item {
    id: root

    required property CaskViewServices services
    // A cask, or nothing.
    property var cask
    property string tileLetter
    readonly property bool hasCask: cask !== undefined && cask !== null

    implicitWidth: 26
    implicitHeight: 26

    CaskIconView {
        visible: root.hasCask
        services: root.services
        cask: root.hasCask ? root.cask : undefined
        size: 26
    }

    Rectangle {
        objectName: "letterTile"
        anchors.fill: parent
        visible: !root.hasCask
        radius: 7
        color: Colors.whiteOverlay50
        border.width: 1
        border.color: Colors.whiteOverlay75

        Text {
            anchors.centerIn: parent
            text: root.tileLetter
            textFormat: Text.PlainText
            font: Fonts.nunito13Heavy
            color: Colors.inkFainter
        }
    }
}
