import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The page after an export that replaced a file and an import of a file without casks.
ShelfSetupScene {
    id: scene

    readonly property bool ready: scene.page.shelf.importNote !== ""

    Component.onCompleted: {
        scene.page.shelf.exportChosen(scene.fixture.writeHomeFile("Brewfile", ""))
        scene.page.shelf.replaceConfirmed()
        scene.page.shelf.importChosen(scene.fixture.writeHomeFile("Formulae.Brewfile", "brew \"git\"\n"))
    }
}
