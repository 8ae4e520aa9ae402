import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    id: page

    title: "FocusRing: around the control Tab focused"

    GallerySample {
        label: "a pill button and a glyph button; the first has the focus"
        sampleWidth: 320

        PillButton {
            id: focused
            title: "Export Brewfile…"
        }

        CircleGlyphButton {}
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
