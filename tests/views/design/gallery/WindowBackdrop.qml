import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "WindowBackdrop and HalftoneTexture"

    GallerySample {
        label: "the backdrop at 600 × 300, then the texture alone"
        sampleWidth: 620

        WindowBackdrop {
            Layout.preferredWidth: 600
            Layout.preferredHeight: 300
        }
    }

    GallerySample {
        label: "halftone texture over the surface colour"

        Rectangle {
            Layout.preferredWidth: 200
            Layout.preferredHeight: 60
            color: Colors.surfaceSolid

            HalftoneTexture {
                anchors.fill: parent
            }
        }
    }
}
