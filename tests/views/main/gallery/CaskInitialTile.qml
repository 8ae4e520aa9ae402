import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "CaskInitialTile"

    GallerySample {
        label: "44, 36 and 76 points"
        CaskInitialTile { title: "Keka" }
        CaskInitialTile { title: "mpv"; side: 36 }
        CaskInitialTile { title: "Zed"; side: 76 }
    }
}
