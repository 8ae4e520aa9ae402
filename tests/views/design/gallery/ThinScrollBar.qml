import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ThinScrollBar: beside a list longer than its box"

    GallerySample {
        label: "twenty rows in 120 points"

        ListView {
            implicitWidth: 240
            implicitHeight: 120
            clip: true
            model: 20
            T.ScrollBar.vertical: ThinScrollBar {
                policy: T.ScrollBar.AlwaysOn
            }

            delegate: Text {
                required property int index
                text: "Row " + (index + 1)
                textFormat: Text.PlainText
                font: Fonts.nunito13Semibold
                color: Colors.ink
            }
        }
    }
}
