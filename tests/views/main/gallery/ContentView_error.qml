import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The catalogue could not be loaded.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "error"
    }
}
