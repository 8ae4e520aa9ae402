import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "BrandWordmark"

    GallerySample {
        label: "at the text scale in effect"
        BrandWordmark {}
    }
}
