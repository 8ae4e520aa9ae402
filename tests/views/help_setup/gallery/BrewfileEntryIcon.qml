import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileEntryIcon: a cask's icon, a cask without one, and the letter tile"

    ShelfSetupFixture {
        id: fixture
    }

    GallerySample {
        label: "icon, no icon, letter"

        BrewfileEntryIcon {
            services: fixture.services
            cask: fixture.cask("obsidian")
        }

        BrewfileEntryIcon {
            services: fixture.services
            cask: fixture.cask("keka")
        }

        BrewfileEntryIcon {
            services: fixture.services
            tileLetter: "L"
        }
    }
}
