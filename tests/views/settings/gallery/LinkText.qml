import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "LinkText"

    GallerySample {
        label: "the repository's address"

        LinkText {
            text: "https://github.com/tarnova/tarnova"
        }
    }
}
