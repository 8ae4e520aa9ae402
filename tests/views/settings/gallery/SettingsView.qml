import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "SettingsView: the window, 650 × 560, on its General tab"

    SettingsFixture {
        id: fixture
    }

    SettingsView {
        settings: fixture.window("brewFound")
    }
}
