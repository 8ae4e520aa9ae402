pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The "More actions" button of a row: a small menu at the pointer (below
// the button when the keyboard pressed it) with Info, Update and Uninstall,
// built from the cask's state at the moment of the press.
T.AbstractButton {
    id: root

    required property CaskItemModel presenter

    signal infoRequested()
    signal updateRequested()
    signal uninstallRequested()

    objectName: "moreActionsButton"
    implicitWidth: 24
    implicitHeight: 24
    hoverEnabled: true
    Accessible.name: root.presenter.moreActionsAccessibleName
    onClicked: {
        menu.entries = root.presenter.menuItems();
        const byKey = menu.keyboard.keyPressedLast();
        menu.x = byKey ? 0 : root.pressX;
        menu.y = byKey ? root.height : root.pressY;
        menu.open();
    }

    SymbolIcon {
        anchors.centerIn: parent
        name: "ellipsis.circle"
        pointSize: 13
        color: Colors.inkFaint
    }

    HelpTip {
        text: Localized.text("More actions")
        visible: root.hovered && !menu.visible
    }

    PopupMenu {
        id: menu
        objectName: "caskRowMenu"
        title: root.presenter.moreActionsAccessibleName
        opener: root

        // The menu as it was at the click: kind, title, symbolName, enabled, tooltip.
        property var entries: root.presenter.menuItems()

        function choose(kind: string) {
            menu.close();
            if (kind === "info")
                root.infoRequested();
            else if (kind === "update")
                root.updateRequested();
            else if (kind === "uninstall")
                root.uninstallRequested();
        }

        implicitWidth: Math.max(150, implicitContentWidth + leftPadding + rightPadding)
        margins: 8
        padding: 5
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

        ColumnLayout {
            width: menu.availableWidth
            spacing: 0

            // A fixed number of items that take each menu's entries in turn.
            Repeater {
                model: CaskItemModel.MenuSlotCount

                Item {
                    id: entry

                    required property int index
                    readonly property var modelData: menu.entries[entry.index]
                    readonly property bool isSeparator: entry.modelData.kind === "separator"

                    visible: entry.modelData.kind !== "none"
                    Layout.fillWidth: true
                    implicitWidth: entry.isSeparator ? 0 : choice.implicitWidth
                    implicitHeight: entry.isSeparator ? 9 : choice.implicitHeight

                    Rectangle {
                        visible: entry.isSeparator
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Colors.inkFainter
                        opacity: 0.35
                    }

                    T.AbstractButton {
                        id: choice
                        objectName: "menu." + entry.modelData.kind
                        visible: !entry.isSeparator
                        anchors.fill: parent
                        enabled: entry.modelData.enabled
                        hoverEnabled: true
                        implicitWidth: line.implicitWidth + 20
                        implicitHeight: line.implicitHeight + 8
                        Accessible.name: entry.modelData.title
                        Accessible.description: entry.modelData.tooltip
                        onClicked: menu.choose(entry.modelData.kind)

                        background: Rectangle {
                            radius: 5
                            color: (choice.hovered || choice.visualFocus) && choice.enabled ? Colors.accentFill
                                                                                            : "transparent"
                        }

                        Row {
                            id: line
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 7
                            opacity: choice.enabled ? 1 : 0.45

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: entry.modelData.symbolName
                                pointSize: 11
                                color: Colors.ink
                            }

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.title
                                textFormat: Text.PlainText
                                font: Fonts.nunito13Semibold
                                color: Colors.ink
                            }
                        }
                    }

                    // A disabled item tells why while the pointer rests on it.
                    HoverHandler {
                        id: itemHover
                        enabled: !entry.isSeparator
                    }

                    HelpTip {
                        text: entry.modelData.tooltip
                        visible: itemHover.hovered && entry.modelData.tooltip !== ""
                    }
                }
            }
        }

        background: Item {
            GlassPanelSurface {
                anchors.fill: parent
                anchors.margins: -shadowMargin
                radius: 8
                surface: Colors.surfaceSolid
                shadowColor: Colors.shadow
                edgeTop: Colors.whiteOverlay90
                edgeBottom: Colors.whiteOverlay75
            }
        }
    }
}
