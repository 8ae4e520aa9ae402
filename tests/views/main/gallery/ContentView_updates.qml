import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The Updates page with Update All and the greedy toggle.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "updates"
    }
}
