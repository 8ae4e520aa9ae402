import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "HelpTopicRow: selected, resting, and a name too long for the sidebar"

    GallerySample {
        label: "selected"
        stretch: true
        sampleWidth: 190

        HelpTopicRow {
            title: "Getting Started"
            symbol: "sparkles"
            selected: true
            Layout.fillWidth: true
        }
    }

    GallerySample {
        label: "resting"
        stretch: true
        sampleWidth: 190

        HelpTopicRow {
            title: "Install & Update"
            symbol: "arrow.down.circle"
            Layout.fillWidth: true
        }
    }

    GallerySample {
        label: "a long name, elided"
        stretch: true
        sampleWidth: 190

        HelpTopicRow {
            title: "App Management Permission and Privacy"
            symbol: "hand.raised"
            Layout.fillWidth: true
        }
    }
}
