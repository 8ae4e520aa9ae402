import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "MaintenanceCheckRow: a pass, a short advisory, a long one closed and open"

    readonly property string longDetail: "Leaving kegs unlinked can lead to build-trouble and cause formulae that depend on\n"
                                         + "those kegs to fail to run properly once built. Run `brew link` on these:\n"
                                         + "python@3.12\nimath\nqt\nopenexr"

    GallerySample {
        label: "pass, advisory"
        stretch: true
        sampleWidth: 620

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            MaintenanceCheckRow {
                Layout.fillWidth: true
                passed: true
                label: "Homebrew"
                detail: "Homebrew 4.6.3 at /home/linuxbrew/.linuxbrew"
            }

            MaintenanceCheckRow {
                Layout.fillWidth: true
                label: "Some installed casks are deprecated or disabled"
                detail: "You should find replacements for the following casks:\nqlmarkdown"
            }

            MaintenanceCheckRow {
                Layout.fillWidth: true
                label: "brew doctor didn't finish in time"
            }
        }
    }

    GallerySample {
        label: "six lines: four shown with Show More, then all with Show Less"
        stretch: true
        sampleWidth: 620

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            MaintenanceCheckRow {
                Layout.fillWidth: true
                label: "You have unlinked kegs in your Cellar"
                detail: longDetail
                needsToggle: true
            }

            MaintenanceCheckRow {
                Layout.fillWidth: true
                label: "You have unlinked kegs in your Cellar"
                detail: longDetail
                needsToggle: true
                expanded: true
            }
        }
    }
}
