import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskAlertHost: a failure with recoveries"
    implicitWidth: 640
    implicitHeight: 420

    CaskViewsFixture {
        id: fixture
    }

    CaskItemModel {
        services: fixture.services
        list: fixture.entryList({cask: fixture.cask("failed")})
        index: 0
    }

    CaskAlertHost {
        center: fixture.services.alerts
    }

    // Once the page is in its window, which becomes the active one.
    Timer {
        running: true
        interval: 0
        onTriggered: {
            page.Window.window.requestActivate();
            fixture.fail("failed");
        }
    }
}
