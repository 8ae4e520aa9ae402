import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileEntryRow: chosen, not chosen, no cask, already here, not importable"

    ShelfSetupFixture {
        id: fixture
    }

    GallerySample {
        label: "a new entry, chosen"
        stretch: true
        sampleWidth: 376

        BrewfileEntryRow {
            Layout.fillWidth: true
            services: fixture.services
            token: "firefox"
            name: "Mozilla Firefox"
            detail: "v128.0.3"
            cask: fixture.cask("firefox")
            isSelected: true
        }
    }

    GallerySample {
        label: "a new entry without a cask, not chosen"
        stretch: true
        sampleWidth: 376

        BrewfileEntryRow {
            Layout.fillWidth: true
            services: fixture.services
            token: "someone/tools/firefox"
            name: "someone/tools/firefox"
            tileLetter: "S"
        }
    }

    GallerySample {
        label: "already on this machine"
        stretch: true
        sampleWidth: 376

        BrewfileEntryRow {
            Layout.fillWidth: true
            services: fixture.services
            kind: BrewfileImportRows.SkippedEntry
            token: "iterm2"
            name: "iTerm2"
            detail: "v3.5.4"
            cask: fixture.cask("iterm2")
        }
    }

    GallerySample {
        label: "cannot be imported"
        stretch: true
        sampleWidth: 376

        BrewfileEntryRow {
            Layout.fillWidth: true
            services: fixture.services
            kind: BrewfileImportRows.UnimportableEntry
            token: "--appdir=/tmp"
            name: "--appdir=/tmp"
            detail: "Not imported: it begins with “-”, which Homebrew would read as an option."
            tileLetter: "-"
        }
    }
}
