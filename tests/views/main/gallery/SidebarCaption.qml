import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "SidebarCaption"

    GallerySample {
        label: "a caption"
        SidebarCaption { text: "DISCOVER" }
    }
}
