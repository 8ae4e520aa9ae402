import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The status bar over the fixture machine with three casks running.
ObservedStatusBarView {
    width: 1100
    statusBar: fixture.model.statusBar

    MainWindowFixture {
        id: fixture
        scenario: "operations"
    }
}
