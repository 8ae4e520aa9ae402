import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    id: page

    title: "FocusRing: around the control Tab focused"

    GallerySample {
        label: "a capsule button and an icon button; the first has the focus"
        sampleWidth: 320

        ActionCapsuleButton {
            id: focused
            actionStyle: ActionStyle.Install
        }

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Open
        }
    }

    FocusRing {
        parent: page
    }

    // Once the ring follows the window's focus, as Tab would move it.
    Timer {
        interval: 0
        running: true
        onTriggered: focused.forceActiveFocus(Qt.TabFocusReason)
    }
}
