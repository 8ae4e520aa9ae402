import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The Updates page in the smallest window: the bar takes two rows.
ContentView {
    width: 900
    height: 500
    model: fixture.model

    MainWindowFixture {
        id: fixture
        scenario: "updates"
    }
}
