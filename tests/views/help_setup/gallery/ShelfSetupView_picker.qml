import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The page with the adopt-ignore picker open.
ShelfSetupScene {
    id: scene

    Component.onCompleted: scene.page.showsIgnorePicker = true
}
