import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// Recently Added in rows, with its window menu.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "recentlyAdded"
    }
}
