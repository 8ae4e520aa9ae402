import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The browse page alone on a category, 600 wide: two columns of cards.
Item {
    width: 600
    height: 700

    WindowBackdrop {
        anchors.fill: parent
    }

    CatalogContent {
        anchors.fill: parent
        model: fixture.model
    }

    MainWindowFixture {
        id: fixture
        scenario: "category"
        Component.onCompleted: model.detailWidth = 600
    }
}
