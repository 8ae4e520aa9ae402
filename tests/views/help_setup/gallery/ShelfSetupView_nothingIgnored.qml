import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The page with nothing on the ignore list, in a narrow window.
ShelfSetupScene {
    id: scene

    implicitWidth: 560
    Component.onCompleted: scene.fixture.restoreEveryIgnoredApp()
}
