import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "SettingsTabBar: General chosen, Homebrew chosen"

    SettingsFixture {
        id: fixture
    }

    GallerySample {
        label: "tab0"
        SettingsTabBar {
            selection: fixture.window("brewFound").selection
        }
    }

    GallerySample {
        label: "tab2"
        SettingsTabBar {
            selection: fixture.window("brewFound+tab2").selection
        }
    }
}
