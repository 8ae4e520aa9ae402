import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SettingsToggle: on, off, disabled"

    GallerySample {
        label: "on, off, disabled"
        stretch: true
        sampleWidth: 360

        ColumnLayout {
            Layout.fillWidth: true

            SettingsToggle {
                text: "Launch Tarnova at login"
                checked: true
            }

            SettingsToggle {
                text: "Show Adopt Apps"
            }

            SettingsToggle {
                text: "Remove app data when uninstalling"
                enabled: false
            }
        }
    }
}
