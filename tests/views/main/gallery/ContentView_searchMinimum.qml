import QtQuick
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// Search results in the smallest window.
ContentView {
    width: 900
    height: 500
    implicitWidth: 900
    implicitHeight: 500
    model: fixture.model
    // Pictured once the window's start has loaded the catalogue.
    readonly property bool ready: fixture.model !== null && fixture.model.pendingTasks === 0

    MainWindowFixture {
        id: fixture
        scenario: "search"
    }
}
