import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "MaintenanceDiskCard: measuring, measured with two rows open, cleaning; a cache holding the user's files, before and after its clean-up"

    MaintenanceFixture {
        id: fixture
    }

    Repeater {
        model: ["measuring", "measured+expanded", "cleaning", "mixedCache", "mixedCache+cleaning"]

        GallerySample {
            id: sample
            required property string modelData
            label: sample.modelData
            stretch: true
            sampleWidth: 760

            MaintenanceDiskCard {
                Layout.fillWidth: true
                model: fixture.model(sample.modelData)
            }
        }
    }
}
