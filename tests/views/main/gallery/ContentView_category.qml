import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// A category page.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "category"
    }
}
