import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The main window at its opening size on the browse landing page.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "browse"
    }
}
