import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ThemeWindowSketch: light and dark, whatever the appearance"

    GallerySample {
        label: "light, dark"

        ThemeWindowSketch {
            Layout.preferredWidth: 208
            Layout.preferredHeight: 134
        }

        ThemeWindowSketch {
            Layout.preferredWidth: 208
            Layout.preferredHeight: 134
            dark: true
        }
    }
}
