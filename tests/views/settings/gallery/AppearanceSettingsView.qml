pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "AppearanceSettingsView: first use, Dark at the largest size, an unknown stored theme"

    SettingsFixture {
        id: fixture
    }

    GridLayout {
        columns: 2
        columnSpacing: 16
        rowSpacing: 14

        Repeater {
            model: ["brewFound", "darkLargest", "unknownTheme"]

            PaneSample {
                id: sample
                required property string modelData
                label: sample.modelData
                paneHeight: 340

                AppearanceSettingsView {
                    anchors.fill: parent
                    model: fixture.window(sample.modelData).appearance
                }
            }
        }
    }
}
