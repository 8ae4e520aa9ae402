import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "MenuRow"

    GallerySample {
        label: "selected, then not"
        Column {
            width: 174
            spacing: 2
            MenuRow { width: parent.width; title: "Most Popular"; selected: true }
            MenuRow { width: parent.width; title: "Name (A→Z)" }
        }
    }
}
