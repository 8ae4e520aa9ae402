import QtQuick
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "MaintenanceView: the first scan still measuring"

    MaintenanceFixture {
        id: fixture
    }

    MaintenanceView {
        implicitWidth: 960
        model: fixture.model("measuring")
    }
}
