import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// Search results after Return, with the results header.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "search"
    }
}
