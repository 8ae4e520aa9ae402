import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "DiskUsageBar: nothing measured yet, measured, with the cache cleaned"

    MaintenanceFixture {
        id: fixture
    }

    Repeater {
        model: ["measuring", "measured", "cleaning"]

        GallerySample {
            id: sample
            required property string modelData
            label: sample.modelData
            stretch: true
            sampleWidth: 520

            DiskUsageBar {
                Layout.fillWidth: true
                card: DiskUsageCardModel {
                    viewModel: fixture.model(sample.modelData)
                }
            }
        }
    }
}
