import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A shell command as selectable monospaced text with a button that copies it;
// the button shows a check mark for a moment after a copy.
Rectangle {
    id: root

    property string command
    property bool copied: false

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    radius: 6
    color: Colors.whiteOverlay50

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        TextEdit {
            objectName: "commandText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.command
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: Fonts.catalogFont(Fonts.mono, 12, Font.Normal, 1)
            color: Colors.ink
            selectionColor: Colors.accentFill
            selectedTextColor: Colors.ink
        }

        T.AbstractButton {
            id: copyButton
            objectName: "copyCommandButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 16
            implicitHeight: 16
            hoverEnabled: true
            Accessible.name: Localized.text("Copy Command")
            onClicked: {
                Clipboard.copyText(root.command);
                root.copied = true;
                // A copy while the mark shows leaves the running reset as it is.
                reset.start();
            }

            contentItem: SymbolIcon {
                name: root.copied ? "checkmark.circle.fill" : "document.on.document"
                pointSize: 13
                color: root.copied ? Colors.sageText : Colors.inkMuted
            }

            HelpTip {
                text: Localized.text("Copy Command")
                visible: copyButton.hovered
            }
        }
    }

    Timer {
        id: reset
        interval: 1500
        onTriggered: root.copied = false
    }
}
