import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SheetSurface: the ground of the sheets"

    GallerySample {
        label: "400 × 120"

        SheetSurface {
            implicitWidth: 400
            implicitHeight: 120
        }
    }
}
