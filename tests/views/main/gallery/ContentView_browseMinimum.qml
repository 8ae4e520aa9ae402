import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The smallest main window on the browse landing page.
ContentView {
    width: 900
    height: 500
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "browse"
    }
}
