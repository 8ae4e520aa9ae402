import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The import sheet after every chosen app was installed.
Item {
    id: root

    readonly property bool ready: sheetView.sheet.phase === BrewfileImportSheetModel.Done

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
        sheet: fixture.sheet("cask \"firefox\"\ncask \"rectangle\"\n")
        services: fixture.services
    }

    Component.onCompleted: sheetView.sheet.startImport()
}
