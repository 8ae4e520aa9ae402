import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// A page's list alone in rows: the Installed page of the fixture machine.
Item {
    width: 900
    height: 600

    WindowBackdrop {
        anchors.fill: parent
    }

    CaskCollectionList {
        anchors.fill: parent
        mainWindow: fixture.model
    }

    MainWindowFixture {
        id: fixture
        scenario: "installed"
        Component.onCompleted: {
            model.detailWidth = 900;
            model.viewMode = "list";
        }
    }
}
