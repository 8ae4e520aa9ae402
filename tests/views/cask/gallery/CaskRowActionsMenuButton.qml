import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskRowActionsMenuButton: the menu of a cask with an update"
    implicitWidth: 420
    implicitHeight: 240

    CaskViewsFixture {
        id: fixture
    }

    CaskItemModel {
        id: presenter
        services: fixture.services
        list: fixture.entryList({cask: fixture.cask("updateAvailable"), localState: fixture.localState("updateAvailable")})
        index: 0
    }

    // Once the page is in its window.
    Timer {
        running: true
        interval: 0
        onTriggered: button.clicked()
    }

    GallerySample {
        label: "open"

        CaskRowActionsMenuButton {
            id: button
            presenter: presenter
        }
    }
}
