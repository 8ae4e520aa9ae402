import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A modal sheet over the window: its content centred in the window, where
// every sheet and question of the program sits, the window behind dimmed
// and unreachable. Escape asks to close it
// while `dismissible`; closing is left to the owner, who binds `shown`.
// The sheet's view is its child with a size of its own (its one child, or
// what a Repeater beside it builds only while the sheet shows); the popup
// takes that child's size, but never more than the window less `margin` on
// every side: the view is given the popup's size, and in a window too
// short for it scrolls its body (`SheetBody`), its title and answers in sight.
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

    // The room left around the sheet inside the window.
    property real margin: 16

    visible: shown
    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round(Math.max(margin, (parent.height - height) / 2)) : 0
    width: parent ? Math.min(implicitWidth, Math.max(0, parent.width - 2 * margin)) : implicitWidth
    height: parent ? Math.min(implicitHeight, Math.max(0, parent.height - 2 * margin)) : implicitHeight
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

    // The sheet's view among the children of the content.
    readonly property Item view: {
        const children = contentItem ? contentItem.children : [];
        for (let i = 0; i < children.length; ++i) {
            if (children[i].implicitWidth > 0 || children[i].implicitHeight > 0)
                return children[i];
        }
        return null;
    }

    Binding {
        when: root.view !== null
        target: root.view
        property: "width"
        value: root.availableWidth
    }

    Binding {
        when: root.view !== null
        target: root.view
        property: "height"
        value: root.availableHeight
    }

    contentItem: FocusScope {
        implicitWidth: root.view ? root.view.implicitWidth : 0
        implicitHeight: root.view ? root.view.implicitHeight : 0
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
