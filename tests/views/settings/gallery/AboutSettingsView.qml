pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "AboutSettingsView: with a build number, and without one"

    SettingsFixture {
        id: fixture
    }

    RowLayout {
        spacing: 16

        Repeater {
            model: ["brewFound", "noBuild"]

            PaneSample {
                id: sample
                required property string modelData
                label: sample.modelData

                AboutSettingsView {
                    anchors.fill: parent
                    model: fixture.window(sample.modelData).about
                }
            }
        }
    }
}
