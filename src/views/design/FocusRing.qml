import QtQuick
import Tarnova.Views.Design

// Where the keys go: a ring in the accent colour around the control that
// Tab focused. A window holds one, on its content item above the popups'
// layer, so that it also shows over popups and sheets. With it go the
// rules that a focused control that hides or is disabled hands the focus on
// to a neighbour that shows, and that one a view scrolls out of sight
// leaves the keys with the view, so that nothing unseen answers a key,
// that a held key presses the focused button once, and that the wheel
// closes the help tips.
KeyboardFocusRing {
    objectName: "focusRing"
    z: 2000000
    color: Colors.accent

    FocusHandOff {
        objectName: "focusHandOff"
    }

    FocusInView {
        objectName: "focusInView"
    }

    HeldKeyGuard {
        objectName: "heldKeyGuard"
    }

    WheelTipCloser {
        objectName: "wheelTipCloser"
    }
}
