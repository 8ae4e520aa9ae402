import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// The slim vertical scroll bar of the main window's lists, at rest while
// the whole content fits.
T.ScrollBar {
    id: root

    policy: T.ScrollBar.AsNeeded
    // With nothing to scroll it is not there at all: a press there goes to
    // what lies under it, a list's own scroll bar in a sheet's body included.
    visible: size < 1
    padding: 3
    implicitWidth: 11
    minimumSize: 0.06

    contentItem: Rectangle {
        implicitWidth: 5
        radius: width / 2
        color: Colors.inkFaint
        opacity: root.size < 1 ? (root.pressed || root.hovered ? 0.8 : 0.5) : 0
    }
}
