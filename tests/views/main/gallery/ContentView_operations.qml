import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// Three casks running: the status bar sums them up.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "operations"
    }
}
