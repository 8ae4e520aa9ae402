import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The page with the import sheet of a Brewfile over it.
ShelfSetupScene {
    id: scene

    readonly property bool ready: scene.page.shelf.importSheet !== null

    implicitHeight: 720
    Component.onCompleted: scene.page.shelf.importChosen(scene.fixture.writeHomeFile("Brewfile", scene.fixture.sampleBrewfileText()))
}
