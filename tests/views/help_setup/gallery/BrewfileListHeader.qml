import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileListHeader: already installed, and not importable"

    GallerySample {
        label: "skipped"
        stretch: true
        sampleWidth: 376

        BrewfileListHeader {
            Layout.fillWidth: true
            text: "3 lines were skipped because those apps are already installed."
        }
    }

    GallerySample {
        label: "unimportable"
        stretch: true
        sampleWidth: 376

        BrewfileListHeader {
            Layout.fillWidth: true
            isWarning: true
            text: "2 lines can't be imported."
        }
    }
}
