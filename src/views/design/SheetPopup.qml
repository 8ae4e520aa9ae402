import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A modal sheet over the window: its content centred in the window, where
// every sheet and question of the program sits, the window behind dimmed
// and unreachable. Escape asks to close it
// while `dismissible`; closing is left to the owner, who binds `shown`.
// The sheet's view is its one child (a Loader that builds it only while
// the sheet shows, for instance); the popup takes that child's size.
T.Popup {
    id: root

    property bool shown: false
    property bool dismissible: true

    signal dismissRequested()

    visible: shown
    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round(Math.max(0, (parent.height - height) / 2)) : 0
    modal: true
    dim: true
    focus: true
    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    closePolicy: T.Popup.NoAutoClose

    T.Overlay.modal: Rectangle {
        color: Colors.shadow
    }

    background: Item {}

    contentItem: FocusScope {
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        focus: true
        Keys.onEscapePressed: {
            if (root.dismissible)
                root.dismissRequested()
        }
    }
}
