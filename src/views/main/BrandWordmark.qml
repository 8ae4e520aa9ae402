import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main

// The barrel beside the product's name, "Tar" in ink and "nova" in the accent.
Row {
    id: root

    property real textScale: Appearance.catalogTextScale

    spacing: 9

    BarrelMark {
        anchors.verticalCenter: parent.verticalCenter
        width: 30 * root.textScale
        height: 30 * root.textScale
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter

        Text {
            text: Localized.text("Tar")
            textFormat: Text.PlainText
            font: Fonts.catalogFont(Fonts.baloo, 19, Font.ExtraBold, root.textScale)
            color: Colors.ink
        }

        Text {
            text: Localized.text("nova")
            textFormat: Text.PlainText
            font: Fonts.catalogFont(Fonts.baloo, 19, Font.ExtraBold, root.textScale)
            color: Colors.accent
        }
    }
}
