import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "GlassPanelModifier: card, top bar, hero card"

    GallerySample {
        label: "radius 18 card, 24 panel, 20 sheet"
        sampleWidth: 620

        Repeater {
            model: 3

            GlassPanelModifier {
                id: panel
                required property int index
                Layout.preferredWidth: 180
                Layout.preferredHeight: 110
                Layout.margins: 10
                radius: [18, 24, 20][panel.index]
                surface: [Colors.cardSurface, Colors.panelSurface, Colors.sheetSurface][panel.index]
                shadow: panel.index === 2 ? Colors.shadowStrong : Colors.shadow

                Text {
                    anchors.centerIn: parent
                    text: ["Card", "Top bar", "Hero card"][panel.index]
                    textFormat: Text.PlainText
                    font: Fonts.baloo16Heavy
                    color: Colors.ink
                }
            }
        }
    }
}
