import QtQuick
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "MaintenanceView: old versions cleaning, the cache cleaned, the orphans' clean-up stopped at its limit; synced"

    MaintenanceFixture {
        id: fixture
    }

    MaintenanceView {
        implicitWidth: 960
        model: fixture.model("cleaning+synced")
    }
}
