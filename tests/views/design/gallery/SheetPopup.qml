import QtQuick
import Tarnova.Views.Design

// A sheet over a dimmed window.
Item {
    implicitWidth: 560
    implicitHeight: 320

    WindowBackdrop {
        anchors.fill: parent
    }

    Text {
        x: 24
        y: 24
        text: "The page behind the sheet"
        textFormat: Text.PlainText
        font: Fonts.baloo18Heavy
        color: Colors.ink
    }

    SheetPopup {
        shown: true

        SheetSurface {
            implicitWidth: 360
            implicitHeight: 160

            Text {
                anchors.centerIn: parent
                text: "A sheet"
                textFormat: Text.PlainText
                font: Fonts.baloo16Heavy
                color: Colors.ink
            }
        }
    }
}
