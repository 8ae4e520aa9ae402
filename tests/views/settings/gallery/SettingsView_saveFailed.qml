import QtQuick
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "SettingsView: a change that cannot be saved"

    SettingsFixture {
        id: fixture
    }

    SettingsView {
        settings: fixture.window("brewFound+saveFailed")
    }
}
