pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "HomebrewSettingsView: brew found, missing, an invalid custom path, a custom path"

    SettingsFixture {
        id: fixture
    }

    GridLayout {
        columns: 2
        columnSpacing: 16
        rowSpacing: 14

        Repeater {
            model: ["brewFound", "brewMissing", "invalidPath", "customPath"]

            PaneSample {
                id: sample
                required property string modelData
                label: sample.modelData

                HomebrewSettingsView {
                    anchors.fill: parent
                    model: fixture.window(sample.modelData).homebrew
                }
            }
        }
    }
}
