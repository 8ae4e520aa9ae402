import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskAlertHost: the uninstall confirmation"
    implicitWidth: 640
    implicitHeight: 380

    CaskViewsFixture {
        id: fixture
    }

    CaskItemModel {
        id: presenter
        services: fixture.services
        list: fixture.entryList({cask: fixture.cask("installed"), localState: fixture.localState("installed")})
        index: 0
    }

    CaskAlertHost {
        center: fixture.services.alerts
    }

    // The confirmation is asked for only in an active window.
    property bool ready: false

    Timer {
        running: true
        repeat: true
        interval: 10
        onTriggered: {
            if (!page.Window.active) {
                page.Window.window.requestActivate();
                return;
            }
            running = false;
            presenter.requestUninstall();
            page.ready = true;
        }
    }
}
