pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "GeneralSettingsView: first use, and every switch turned"

    SettingsFixture {
        id: fixture
    }

    RowLayout {
        spacing: 16

        Repeater {
            model: ["brewFound", "launchAtLogin"]

            PaneSample {
                id: sample
                required property string modelData
                label: sample.modelData

                GeneralSettingsView {
                    readonly property SettingsWindowModel window: fixture.window(sample.modelData)
                    anchors.fill: parent
                    model: window.general
                    preferences: window.generalPreferences
                }
            }
        }
    }
}
