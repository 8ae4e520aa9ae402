pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "PrivacySettingsView: both consents given, both refused"

    SettingsFixture {
        id: fixture
    }

    RowLayout {
        spacing: 16

        Repeater {
            model: ["brewFound", "consentsOff"]

            PaneSample {
                id: sample
                required property string modelData
                label: sample.modelData
                paneHeight: 300

                PrivacySettingsView {
                    anchors.fill: parent
                    model: fixture.window(sample.modelData).privacy
                }
            }
        }
    }
}
