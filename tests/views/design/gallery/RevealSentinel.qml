import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "RevealSentinel"

    GallerySample {
        label: "a short list: the sentinel is in view at once"

        ListView {
            id: list
            property int revealed: 0
            Layout.preferredWidth: 240
            Layout.preferredHeight: 80
            model: 3
            delegate: Text {
                required property int index
                text: "Row " + index
                textFormat: Text.PlainText
                font: Fonts.nunito11Semibold
                color: Colors.ink
            }
            footer: RevealSentinel {
                width: list.width
                flickable: list
                onReveal: list.revealed += 1
            }
        }

        Text {
            text: "revealed " + list.revealed + " time(s)"
            textFormat: Text.PlainText
            font: Fonts.mono10_5
            color: Colors.inkMuted
        }
    }
}
