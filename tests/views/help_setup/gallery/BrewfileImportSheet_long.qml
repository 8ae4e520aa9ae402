import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The import sheet of a long Brewfile: its list scrolls within 300 points.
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
        sheet: fixture.sheet(fixture.sampleBrewfileText() + "cask \"keka\"\ncask \"a-cask-with-a-very-long-token-that-does-not-fit-in-the-sheet\"\ncask \"docker\"\ncask \"google-chrome\"\n")
        services: fixture.services
    }
}
