import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "ViewModeSwitch"

    GallerySample {
        label: "grid, then list"
        ViewModeSwitch { mode: "grid" }
        ViewModeSwitch { mode: "list" }
    }
}
