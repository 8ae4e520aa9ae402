import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The import sheet of a Brewfile whose apps are all here already: no
// checkboxes, no install button, and "Done" to close it.
Item {
    implicitWidth: sheetView.implicitWidth + 48
    implicitHeight: sheetView.implicitHeight + 48

    ShelfSetupFixture {
        id: fixture
    }

    WindowBackdrop {
        anchors.fill: parent
    }

    BrewfileImportSheet {
        id: sheetView
        x: 24
        y: 24
        sheet: fixture.sheet("cask \"iterm2\"\ncask \"visual-studio-code\"\ncask \"zoom\"\n")
        services: fixture.services
    }
}
