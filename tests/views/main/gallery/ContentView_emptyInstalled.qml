import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// Installed with nothing installed.
ContentView {
    width: 1360
    height: 880
    implicitWidth: 1360
    implicitHeight: 880
    model: fixture.model
    // Pictured once the window's start has loaded the catalogue.
    readonly property bool ready: fixture.model !== null && fixture.model.pendingTasks === 0

    MainWindowFixture {
        id: fixture
        scenario: "emptyInstalled"
    }
}
