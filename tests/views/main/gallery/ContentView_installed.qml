import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The Installed page, four of its casks with updates.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "installed"
    }
}
