pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SmoothProgressFill: 0, 0.04, 0.25, 0.5, 1"

    Repeater {
        model: [0, 0.04, 0.25, 0.5, 1]

        GallerySample {
            id: sample
            required property real modelData
            label: "fraction " + sample.modelData
            stretch: true

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                radius: 14
                color: Colors.whiteOverlay50

                SmoothProgressFill {
                    anchors.fill: parent
                    fraction: sample.modelData
                    color: Colors.amberText
                    opacity: 0.18
                }
            }
        }
    }
}
