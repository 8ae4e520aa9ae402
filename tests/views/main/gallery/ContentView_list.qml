import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The browse landing page in rows.
ContentView {
    width: 1360
    height: 880
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "list"
    }
}
