import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The page asking whether an export may replace the Brewfile already in the home folder.
ShelfSetupScene {
    id: scene

    Component.onCompleted: scene.page.shelf.exportChosen(scene.fixture.writeHomeFile("Brewfile", "tap \"homebrew/bundle\"\nbrew \"git\"\n"))
}
