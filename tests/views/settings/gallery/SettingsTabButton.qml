import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SettingsTabButton: chosen and not"

    GallerySample {
        label: "selected, plain"
        SettingsTabButton {
            title: "Homebrew"
            symbol: "shippingbox"
            selected: true
        }
        SettingsTabButton {
            title: "Appearance"
            symbol: "paintbrush"
        }
    }
}
