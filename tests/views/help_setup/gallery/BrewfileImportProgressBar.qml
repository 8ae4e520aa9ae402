import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileImportProgressBar: the first of five, the third, the last"

    GallerySample {
        label: "the first of five: empty"
        stretch: true
        sampleWidth: 376

        BrewfileImportProgressBar {
            Layout.fillWidth: true
            fraction: 0
        }
    }

    GallerySample {
        label: "the third of five"
        stretch: true
        sampleWidth: 376

        BrewfileImportProgressBar {
            Layout.fillWidth: true
            fraction: 0.4
        }
    }

    GallerySample {
        label: "the last of five"
        stretch: true
        sampleWidth: 376

        BrewfileImportProgressBar {
            Layout.fillWidth: true
            fraction: 0.8
        }
    }
}
