import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "IndeterminateProgressFill"

    GallerySample {
        label: "the bar, on a capsule 28 high"
        stretch: true

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            radius: 14
            color: Colors.whiteOverlay50

            IndeterminateProgressFill {
                anchors.fill: parent
                color: Colors.accentText
                opacity: 0.18
            }
        }
    }
}
