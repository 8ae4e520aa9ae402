import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// A category page in the smallest window.
ContentView {
    width: 900
    height: 500
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "category"
    }
}
