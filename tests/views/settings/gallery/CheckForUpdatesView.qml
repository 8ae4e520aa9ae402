import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "CheckForUpdatesView: the menu's action on a button"

    SettingsFixture {
        id: fixture
    }

    CheckForUpdatesView {
        id: checkAction
        updater: fixture.window("brewFound").updater
    }

    GallerySample {
        label: "its title"

        PillButton {
            title: checkAction.text
            onClicked: checkAction.trigger()
        }
    }
}
