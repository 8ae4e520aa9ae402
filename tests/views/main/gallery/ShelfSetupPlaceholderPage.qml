import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "ShelfSetupPlaceholderPage"

    GallerySample {
        label: "placeholder"
        ShelfSetupPlaceholderPage { width: 300; height: 120 }
    }
}
