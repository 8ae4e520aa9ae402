import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "IgnoredAppRow: with a date, without one, a cask without a name, a long name"

    GallerySample {
        label: "ignored 3 days ago"
        stretch: true
        sampleWidth: 600

        IgnoredAppRow {
            Layout.fillWidth: true
            name: "Docker Desktop"
            token: "docker"
            ignoredWhen: "Ignored 3 days ago"
        }
    }

    GallerySample {
        label: "no date"
        stretch: true
        sampleWidth: 600

        IgnoredAppRow {
            Layout.fillWidth: true
            name: "Spotify"
            token: "spotify"
        }
    }

    GallerySample {
        label: "a cask without a name shows its token twice"
        stretch: true
        sampleWidth: 600

        IgnoredAppRow {
            Layout.fillWidth: true
            name: "keka"
            token: "keka"
            ignoredWhen: "Ignored yesterday"
        }
    }

    GallerySample {
        label: "a long name in a narrow card"
        stretch: true
        sampleWidth: 380

        IgnoredAppRow {
            Layout.fillWidth: true
            name: "Microsoft Visual Studio Code Insiders"
            token: "visual-studio-code@insiders"
            ignoredWhen: "Ignored last week"
        }
    }
}
