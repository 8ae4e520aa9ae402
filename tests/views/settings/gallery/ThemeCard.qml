import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ThemeCard: System chosen"

    GallerySample {
        label: "selected, plain, plain"

        ThemeCard {
            theme: "System"
            title: "System"
            selected: true
        }

        ThemeCard {
            theme: "Light"
            title: "Light"
        }

        ThemeCard {
            theme: "Dark"
            title: "Dark"
        }
    }
}
