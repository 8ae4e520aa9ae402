import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The import sheet when all installs have ended, one of them in failure.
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
        sheet: fixture.sheet("")
        services: fixture.services
    }

    Component.onCompleted: {
        fixture.fail("lulu")
        sheetView.sheet.startImport()
    }
}
