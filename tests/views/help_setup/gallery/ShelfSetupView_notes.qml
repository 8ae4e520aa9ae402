import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The page after an export that was saved and an import of a file without casks.
ShelfSetupScene {
    id: scene

    Component.onCompleted: {
        scene.page.shelf.exportChosen(scene.fixture.writeHomeFile("Brewfile", ""))
        scene.page.shelf.importChosen(scene.fixture.writeHomeFile("Formulae.Brewfile", "brew \"git\"\n"))
    }
}
