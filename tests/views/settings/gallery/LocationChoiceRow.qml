import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "LocationChoiceRow: selected and usable, selected and not, not selected, custom"

    GallerySample {
        label: "four rows"
        stretch: true
        sampleWidth: 420

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            LocationChoiceRow {
                text: "Shared Linux location"
                brewPath: "/home/linuxbrew/.linuxbrew/bin/brew"
                checked: true
            }

            LocationChoiceRow {
                text: "Shared Linux location"
                brewPath: "/home/linuxbrew/.linuxbrew/bin/brew"
                checked: true
                invalid: true
            }

            LocationChoiceRow {
                text: "In your home folder"
                brewPath: "/home/ada/.linuxbrew/bin/brew"
            }

            LocationChoiceRow {
                text: "Custom brew path"
            }
        }
    }
}
