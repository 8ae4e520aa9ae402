import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures
import Tarnova.Views.Fixtures

GalleryPage {
    title: "AdoptIgnorePickerRow: an app with its icon, and a long name"

    ShelfSetupFixture {
        id: fixture
    }

    GallerySample {
        label: "with an icon"
        stretch: true
        sampleWidth: 356

        AdoptIgnorePickerRow {
            Layout.fillWidth: true
            services: fixture.services
            cask: fixture.cask("slack")
            name: "Slack"
        }
    }

    GallerySample {
        label: "a name too long for the row"
        stretch: true
        sampleWidth: 356

        AdoptIgnorePickerRow {
            Layout.fillWidth: true
            services: fixture.services
            cask: fixture.cask("visual-studio-code")
            name: "Microsoft Visual Studio Code Insiders Edition"
        }
    }
}
