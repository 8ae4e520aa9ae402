import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "PathField: a path, the placeholder, disabled"

    GallerySample {
        label: "filled, empty, disabled"
        stretch: true
        sampleWidth: 360

        ColumnLayout {
            Layout.fillWidth: true

            PathField {
                Layout.fillWidth: true
                text: "/opt/tools/homebrew/bin/brew"
            }

            PathField {
                Layout.fillWidth: true
                placeholderText: "Homebrew path"
            }

            PathField {
                Layout.fillWidth: true
                text: "/home/linuxbrew/.linuxbrew/bin/brew"
                enabled: false
            }
        }
    }
}
