import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// The search capsule: a magnifying glass, the text field and, while there
// is text, a clear button. Its focus follows `focused` both ways, so the
// window can move the keyboard focus into the field or out of it; Tab
// reaches the field where it stands in the bar.
Rectangle {
    id: root

    property string text
    property bool focused: false

    signal edited(string text)
    signal submitted()
    signal focusedEdited(bool focused)

    implicitWidth: 200
    implicitHeight: Math.max(input.implicitHeight, glass.implicitHeight) + 10
    radius: height / 2
    color: Colors.whiteOverlay50
    border.color: Colors.whiteOverlay90
    border.width: 1

    // Puts the keyboard focus in the field with all its text chosen, so that typing replaces it.
    function focusAndSelectAll() {
        input.forceActiveFocus(Qt.ShortcutFocusReason);
        input.selectAll();
    }

    onFocusedChanged: {
        if (focused && !input.activeFocus)
            input.forceActiveFocus(Qt.ShortcutFocusReason);
        else if (!focused && input.activeFocus)
            input.focus = false;
    }

    SymbolIcon {
        id: glass
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        pointSize: 11
        bold: true
        color: Colors.inkFaint
    }

    TextInput {
        id: input
        objectName: "searchInput"
        x: glass.x + glass.width + 7
        width: (clear.visible ? clear.x - 7 : root.width - 12) - x
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        clip: true
        selectByMouse: true
        activeFocusOnTab: true
        font: Fonts.nunito12_5Semibold
        color: Colors.ink
        selectionColor: Colors.accentFill
        selectedTextColor: Colors.ink
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
        onActiveFocusChanged: root.focusedEdited(activeFocus)
        Accessible.name: Localized.text("Search apps…")

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            visible: input.text === ""
            text: Localized.text("Search apps…")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Fonts.nunito12_5Semibold
            color: Colors.inkFaint
        }
    }

    T.AbstractButton {
        id: clear
        objectName: "clearSearch"
        visible: root.text !== ""
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: icon.implicitWidth
        implicitHeight: icon.implicitHeight
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        containmentMask: hitShape
        Accessible.name: Localized.text("Clear search")
        onClicked: root.edited("")

        SymbolIcon {
            id: icon
            anchors.centerIn: parent
            name: "xmark.circle.fill"
            pointSize: 12
            color: Colors.inkFaint
        }

        HelpTip {
            visible: clear.hovered
            text: Localized.text("Clear search")
        }

        RoundedHitShape {
            id: hitShape
            anchors.fill: parent
        }
    }
}
