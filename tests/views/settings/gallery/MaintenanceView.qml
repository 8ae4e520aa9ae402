import QtQuick
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "MaintenanceView: measured, health checks run, two rows open"

    MaintenanceFixture {
        id: fixture
    }

    MaintenanceView {
        implicitWidth: 960
        model: fixture.model("checked+expanded")
    }
}
