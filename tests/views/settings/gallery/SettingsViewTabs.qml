pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures
import Tarnova.Views.SettingsFixtures

GalleryPage {
    title: "SettingsView: every tab, at the same size"

    SettingsFixture {
        id: fixture
    }

    GridLayout {
        columns: 3
        columnSpacing: 16
        rowSpacing: 16

        Repeater {
            model: 6

            SettingsView {
                required property int index
                settings: fixture.window("brewFound+tab" + index)
            }
        }
    }
}
