import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "AppIconTile"

    GallerySample {
        label: "72 × 72"

        AppIconTile {
        }
    }
}
