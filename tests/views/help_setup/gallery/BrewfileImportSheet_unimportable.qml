import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The import sheet of a Brewfile with lines that cannot be imported, each
// with its reason under a header of its own.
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
        sheet: fixture.sheet("cask \"firefox\"\ncask \"-rf\"\ncask \"zoom\"\ncask \"../../etc/passwd\"\n")
        services: fixture.services
    }
}
