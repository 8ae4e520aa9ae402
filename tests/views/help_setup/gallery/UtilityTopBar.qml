import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "UtilityTopBar: with a summary, without one, and a long title in a narrow bar"

    GallerySample {
        label: "title and summary"
        stretch: true
        sampleWidth: 640

        UtilityTopBar {
            Layout.fillWidth: true
            title: "Shelf Setup"
            summary: "2 ignored"
        }
    }

    GallerySample {
        label: "no summary"
        stretch: true
        sampleWidth: 640

        UtilityTopBar {
            Layout.fillWidth: true
            title: "Maintenance"
        }
    }

    GallerySample {
        label: "a long title"
        stretch: true
        sampleWidth: 320

        UtilityTopBar {
            Layout.fillWidth: true
            title: "Shelf Setup and Everything Else"
            summary: "12 ignored"
        }
    }
}
