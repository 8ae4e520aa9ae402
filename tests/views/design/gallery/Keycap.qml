import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "Keycap"

    GallerySample {
        label: "⌘F, ⌘, empty"

        Keycap {
            symbol: "⌘F"
        }

        Keycap {
            symbol: "⌘"
        }

        Keycap {
            symbol: ""
        }
    }
}
