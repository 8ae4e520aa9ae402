pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The window's one place for the questions and notices of cask operations:
// it shows the alert the center presents in this window, as a sheet. Each
// button answers through the center, Return with the focused one; Escape
// declines.
Item {
    id: root

    required property CaskAlertCenter center

    Component.onCompleted: root.center.addHost(root)

    SheetPopup {
        id: dialog
        objectName: "caskAlert"
        shown: root.center.isPresenting && root.center.presentingHost === root
        title: root.center.title
        message: root.center.spokenMessage
        accessibleRole: Accessible.AlertMessage
        // Closing goes through the center only: Escape declines, buttons answer.
        onDismissRequested: root.center.decline()

        Item {
            // Room for the 440-point box of a long message.
            implicitWidth: 480
            implicitHeight: column.implicitHeight + 2 * column.y

            GlassPanelSurface {
                anchors.fill: parent
                anchors.margins: -shadowMargin
                radius: 14
                surface: Colors.surfaceSolid
                shadowColor: Colors.shadowStrong
                edgeTop: Colors.whiteOverlay90
                edgeBottom: Colors.whiteOverlay75
            }

            ColumnLayout {
                id: column
                x: 20
                y: 20
                width: parent.width - 2 * x
                height: parent.height - 2 * y
                spacing: 12

                Text {
                    objectName: "alertTitle"
                    Layout.fillWidth: true
                    Layout.minimumHeight: implicitHeight
                    text: root.center.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Fonts.nunito13Heavy
                    color: Colors.ink
                }

                // What does not fit the window scrolls between the title and the answers.
                SheetBody {
                    spacing: 12

                    Text {
                        objectName: "alertMessage"
                        Layout.fillWidth: true
                        visible: !root.center.messageScrolls && root.center.message !== ""
                        text: root.center.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Fonts.nunito11Semibold
                        color: Colors.inkMuted
                    }

                    Rectangle {
                        objectName: "alertLongMessage"
                        visible: root.center.messageScrolls
                        Layout.preferredWidth: 440
                        Layout.preferredHeight: 200
                        Layout.alignment: Qt.AlignHCenter
                        radius: 6
                        color: Colors.whiteOverlay50
                        border.color: Colors.whiteOverlay75
                        border.width: 1
                        clip: true

                        Flickable {
                            id: scroller
                            anchors.fill: parent
                            anchors.margins: 1
                            contentWidth: width
                            contentHeight: longMessage.implicitHeight
                            boundsBehavior: Flickable.StopAtBounds

                            TextEdit {
                                id: longMessage
                                width: scroller.width
                                padding: 6
                                text: root.center.messageScrolls ? root.center.message : ""
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font: Fonts.catalogFont(Fonts.mono, 11, Font.Normal, 1)
                                color: Colors.ink
                                selectionColor: Colors.accentFill
                                selectedTextColor: Colors.ink
                            }
                        }
                    }

                    CommandBlock {
                        visible: root.center.command !== ""
                        Layout.maximumWidth: 420
                        command: root.center.command
                    }
                }

                SheetButtonRow {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.minimumHeight: implicitHeight

                    Repeater {
                        // Each answer with its index among the center's buttons.
                        model: Array.from(root.center.buttonOrder).reverse().map(
                                   index => ({ index: index, button: root.center.buttons[index] }))

                        AlertButton {
                            required property var modelData
                            objectName: modelData.button.name
                            title: modelData.button.title
                            symbolName: modelData.button.symbolName
                            role: modelData.button.role
                            isDefault: modelData.button.isDefault
                            declines: modelData.button.declines
                            enabled: modelData.button.enabled
                            tooltip: modelData.button.tooltip
                            onClicked: root.center.choose(modelData.index)
                        }
                    }
                }
            }
        }
    }

    // One answer: a capsule like a pill button, filled in the accent for the
    // button that answers to Return, tinted for a destructive one.
    component AlertButton: Item {
        id: answer

        property string title
        property string symbolName
        property string role
        property bool isDefault
        property bool declines
        property string tooltip
        signal clicked()

        implicitWidth: button.implicitWidth
        implicitHeight: button.implicitHeight

        T.AbstractButton {
            id: button
            anchors.fill: parent
            enabled: answer.enabled
            implicitWidth: label.implicitWidth + 26
            implicitHeight: label.implicitHeight + 10
            hoverEnabled: true
            opacity: enabled ? (pressed ? 0.7 : 1) : 0.45
            containmentMask: hitShape
            Accessible.name: answer.title
            SheetAnswer.isDefault: answer.isDefault
            SheetAnswer.declines: answer.declines
            onClicked: answer.clicked()

            background: Rectangle {
                radius: height / 2
                color: answer.isDefault ? Colors.accentFilled
                                        : answer.role === "destructive" ? Colors.accentFill : Colors.whiteOverlay50
                border.color: answer.isDefault ? Colors.accentFilled
                                               : answer.role === "destructive" ? Colors.accentStroke : Colors.whiteOverlay90
                border.width: 1
            }

            Row {
                id: label
                anchors.centerIn: parent
                spacing: 5

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: answer.symbolName !== ""
                    name: answer.symbolName
                    pointSize: 11
                    bold: true
                    color: title.color
                }

                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    text: answer.title
                    textFormat: Text.PlainText
                    font: Fonts.nunito12Heavy
                    color: answer.isDefault ? Colors.surfaceSolid
                                            : answer.role === "destructive" ? Colors.accentText : Colors.inkSoft
                }
            }

            RoundedHitShape {
                id: hitShape
                anchors.fill: parent
            }
        }

        // The waiting help of a disabled recovery, which gets no hover of its own.
        HoverHandler {
            id: hover
        }

        HelpTip {
            text: answer.tooltip
            visible: hover.hovered && answer.tooltip !== ""
        }
    }
}
