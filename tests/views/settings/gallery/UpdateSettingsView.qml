pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "UpdateSettingsView: every state of the check"

    SettingsFixture {
        id: fixture
    }

    GridLayout {
        columns: 2
        columnSpacing: 16
        rowSpacing: 14

        Repeater {
            model: ["upToDate", "neverChecked", "checking", "cannotCheck", "updateAvailable", "checkFailed"]

            PaneSample {
                id: sample
                required property string modelData
                label: sample.modelData
                paneHeight: 300

                UpdateSettingsView {
                    anchors.fill: parent
                    updater: fixture.window(sample.modelData).updater
                }
            }
        }
    }
}
