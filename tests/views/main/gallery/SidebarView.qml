import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The sidebar over the fixture catalogue, Updates selected.
Rectangle {
    width: 245
    height: 880
    color: Colors.whiteOverlay50

    WindowBackdrop {
        anchors.fill: parent
        z: -1
    }

    SidebarView {
        anchors.fill: parent
        model: fixture.model.sidebar
    }

    MainWindowFixture {
        id: fixture
        scenario: "updates"
    }
}
