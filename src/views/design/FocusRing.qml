import QtQuick
import Tarnova.Views.Design

// Where the keys go: a ring in the accent colour around the control that
// Tab focused. A window holds one, on its content item above the popups'
// layer, so that it also shows over popups and sheets. With it goes the
// rule that a focused control that hides or is disabled hands the focus on
// to a neighbour that shows, so that nothing hidden answers a key, and
// the rule that a held key presses the focused button once.
KeyboardFocusRing {
    objectName: "focusRing"
    z: 2000000
    color: Colors.accent

    FocusHandOff {
        objectName: "focusHandOff"
    }

    HeldKeyGuard {
        objectName: "heldKeyGuard"
    }
}
