import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The import sheet with every entry unchosen: the install button is disabled.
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
        sheet: fixture.sheet("cask \"firefox\"\ncask \"obsidian\"\ncask \"keka\"\n")
        services: fixture.services
    }

    Component.onCompleted: sheetView.sheet.setAllSelected(false)
}
