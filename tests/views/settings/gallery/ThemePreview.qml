import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ThemePreview: System, Light, Dark, and twice the size"

    GallerySample {
        label: "104 × 67"

        ThemePreview {
            theme: "System"
        }

        ThemePreview {
            theme: "Light"
        }

        ThemePreview {
            theme: "Dark"
        }
    }

    GallerySample {
        label: "208 × 134"

        ThemePreview {
            Layout.preferredWidth: 208
            Layout.preferredHeight: 134
            theme: "System"
        }
    }
}
