import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "MaintenancePlaceholderPage"

    GallerySample {
        label: "placeholder"
        MaintenancePlaceholderPage { width: 300; height: 120 }
    }
}
