import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileCard: export and import over the fixture's machine"

    ShelfSetupFixture {
        id: fixture
    }

    GallerySample {
        label: "seven apps on this machine"
        stretch: true
        sampleWidth: 640

        BrewfileCard {
            Layout.fillWidth: true
            model: ShelfSetupModel {
                viewModel: fixture.viewModel
            }
        }
    }
}
