pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "TextSizeSlider: at each step"

    Repeater {
        model: 3

        GallerySample {
            id: sample
            required property int index
            label: "position " + sample.index
            stretch: true
            sampleWidth: 320

            TextSizeSlider {
                Layout.fillWidth: true
                position: sample.index
                labels: ["Standard", "Larger (110%)", "Largest (120%)"]
            }
        }
    }
}
