import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

// The sidebar of a short window scrolled so that a caption passes under the wordmark.
Rectangle {
    width: 245
    height: 420
    color: Colors.whiteOverlay50

    WindowBackdrop {
        anchors.fill: parent
        z: -1
    }

    SidebarView {
        id: sidebar
        anchors.fill: parent
        model: fixture.model.sidebar
        Component.onCompleted: {
            for (let i = 0; i < sidebar.children.length; ++i) {
                const list = sidebar.children[i] as Flickable;
                if (list && list.objectName === "sidebarList")
                    list.contentY = 179;
            }
        }
    }

    MainWindowFixture {
        id: fixture
        scenario: "updates"
    }
}
