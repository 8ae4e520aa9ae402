import QtQuick
import Tarnova.Views.Design

// A control's help tip that exists only while it is asked for: a grid of
// cards would otherwise carry a tooltip popup for every control it shows.
// Fills its parent, so the tip sits where a HelpTip of the parent would.
Loader {
    id: root

    property string text
    // The pointer rests on the control.
    property bool shown: false
    // How long the pointer rests before the tip opens; the user's setting unless given.
    property int delay: -1

    anchors.fill: parent
    active: root.shown && root.text !== ""
    // An idle loader is left out of the scene; the tip itself shows in the window's overlay.
    visible: active

    // A loader of this Qt cannot make a bound component, so the tip reaches the loader by id.
    // qmllint disable unqualified
    sourceComponent: HelpTip {
        text: root.text
        delay: root.delay >= 0 ? root.delay : Appearance.settings.toolTipDelay
        // Shown from the start: the tip's own delay still holds it back.
        visible: true
    }
    // qmllint enable unqualified
}
