import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "MaintenanceHealthCard: never checked, checked with the list open"

    MaintenanceFixture {
        id: fixture
    }

    MaintenancePageModel {
        id: notRun
        viewModel: fixture.model("measured")
    }

    MaintenancePageModel {
        id: checked
        viewModel: fixture.model("checked")
    }

    GallerySample {
        label: "no run yet"
        stretch: true
        sampleWidth: 720

        MaintenanceHealthCard {
            Layout.fillWidth: true
            page: notRun
        }
    }

    GallerySample {
        label: "two checks pass, two advisories; the first detail opened"
        stretch: true
        sampleWidth: 720

        MaintenanceHealthCard {
            Layout.fillWidth: true
            page: checked
            Component.onCompleted: checked.toggleCheck("doctor-0")
        }
    }
}
