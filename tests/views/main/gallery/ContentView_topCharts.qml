import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// Top Charts with its period menu.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "topCharts"
    }
}
