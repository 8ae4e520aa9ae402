import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A small menu that a button pops up, with the keys of the menu bar's
// menus: Up and Down move between its enabled items (the buttons of its one
// child), Return chooses, Escape closes. Opened from the keyboard, it
// starts on the item at `startIndex`; opened with a click, on none, until
// an arrow key moves. As it closes, the keyboard goes back to `opener`.
T.Popup {
    id: root

    // What a screen reader calls the menu.
    property string title
    // The button that opens the menu.
    property T.Control opener
    // The item the keyboard starts on, among those that show.
    property int startIndex: 0

    readonly property MenuKeyboard keyboard: MenuKeyboard {
        menu: root.contentItem
    }

    // Whether the keyboard opened the menu, and whether it has held it since.
    property bool keyboardOpened: false
    property bool heldFocus: false

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focus: true

    onAboutToShow: {
        keyboardOpened = keyboard.keyPressedLast();
        keyboard.clearItemFocus();
    }
    onOpened: {
        if (keyboardOpened)
            keyboard.focusItem(startIndex);
    }
    onActiveFocusChanged: {
        if (activeFocus)
            heldFocus = true;
    }
    onClosed: {
        if (heldFocus && opener !== null && opener.visible && opener.enabled)
            opener.forceActiveFocus(keyboardOpened ? Qt.TabFocusReason : Qt.OtherFocusReason);
        heldFocus = false;
    }

    contentItem: FocusScope {
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        focus: true
        Accessible.role: Accessible.PopupMenu
        Accessible.name: root.title
        Keys.onUpPressed: root.keyboard.move(-1)
        Keys.onDownPressed: root.keyboard.move(1)
        Keys.onReturnPressed: root.keyboard.choose()
        Keys.onEnterPressed: root.keyboard.choose()
    }
}
