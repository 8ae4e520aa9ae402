import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The shelf-setup page's place, under the utility bar.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "shelfSetup"
    }
}
