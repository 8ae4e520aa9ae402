import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A modal sheet over the window: its content centred in the window, where
// every sheet and question of the program sits, the window behind dimmed
// and unreachable. Escape asks to close it
// while `dismissible`; closing is left to the owner, who binds `shown`.
// The sheet's view is its one child (a Loader that builds it only while
// the sheet shows, for instance); the popup takes that child's size.
// Its answers carry `SheetAnswer` marks: as it opens, the focus goes to
// the one Return gives, and Return answers with the focused one.
T.Popup {
    id: root

    property bool shown: false
    property bool dismissible: true
    // What a screen reader says of the sheet as it opens.
    property string title
    property string message
    property int accessibleRole: Accessible.Dialog

    signal dismissRequested()

    readonly property SheetKeyboard keyboard: SheetKeyboard {
        sheet: root.contentItem
    }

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
        Accessible.role: root.accessibleRole
        Accessible.name: root.title
        Accessible.description: root.message
        Keys.onEscapePressed: {
            if (root.dismissible)
                root.dismissRequested()
        }
        Keys.onReturnPressed: event => event.accepted = root.keyboard.answerReturn()
        Keys.onEnterPressed: event => event.accepted = root.keyboard.answerReturn()
    }
}
