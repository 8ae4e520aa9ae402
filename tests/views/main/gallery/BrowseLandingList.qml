import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The browse landing page alone, 1126 wide: the hero card above the sections.
Item {
    width: 1126
    height: 820

    WindowBackdrop {
        anchors.fill: parent
    }

    BrowseLandingList {
        anchors.fill: parent
        mainWindow: fixture.model
    }

    MainWindowFixture {
        id: fixture
        scenario: "browse"
    }
}
