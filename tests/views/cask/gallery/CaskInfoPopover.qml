import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskInfoPopover: built from what it gathers, the size probed on opening"
    implicitWidth: 620
    implicitHeight: 380

    CaskViewsFixture {
        id: fixture
        Component.onCompleted: fixture.useInfoRowsBuilder()
    }

    // Once the page is in its window.
    Timer {
        running: true
        interval: 0
        onTriggered: popover.open()
    }

    GallerySample {
        label: "the popover of an adoptable cask, hanging from its button"

        Item {
            implicitWidth: 560
            implicitHeight: 24

            SymbolIcon {
                id: anchorButton
                anchors.right: parent.right
                name: "info.circle"
                pointSize: 13
                color: Colors.inkFaint

                CaskInfoPopover {
                    id: popover
                    services: fixture.services
                    cask: fixture.cask("adoptable")
                    categoryId: "productivity"
                    categoryName: "Productivity"
                }
            }
        }
    }
}
