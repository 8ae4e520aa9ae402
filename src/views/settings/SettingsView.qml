import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The settings window's content, 650 by 560 points whichever tab is shown:
// the tabs over the pane of the selected one, which scrolls in a smaller window.
Item {
    id: root

    required property SettingsWindowModel settings

    implicitWidth: 650
    implicitHeight: 560
    width: 650
    height: 560

    WindowBackdrop {
        anchors.fill: parent
    }

    SettingsTabBar {
        id: tabs
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        selection: root.settings.selection
    }

    Rectangle {
        id: divider
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        width: parent.width
        height: 1
        color: Colors.whiteOverlay75
    }

    // Why changes made here are not saved, while they are not.
    Rectangle {
        id: saveNotice
        objectName: "saveNotice"
        anchors.top: divider.bottom
        width: parent.width
        height: visible ? noticeText.implicitHeight + 16 : 0
        visible: root.settings.saveNotice.text !== ""
        color: Colors.panelSurface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: noticeText.text

        Rectangle {
            anchors.fill: parent
            color: Colors.amberFill
        }

        Text {
            id: noticeText
            x: 24
            y: 8
            width: parent.width - 48
            text: root.settings.saveNotice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito12_5Semibold
            color: Colors.amberText
        }
    }

    StackLayout {
        objectName: "panes"
        anchors.top: saveNotice.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: root.settings.selection.index

        PaneScroller {
            GeneralSettingsView {
                anchors.fill: parent
                model: root.settings.general
                preferences: root.settings.generalPreferences
            }
        }

        PaneScroller {
            AppearanceSettingsView {
                anchors.fill: parent
                model: root.settings.appearance
            }
        }

        PaneScroller {
            HomebrewSettingsView {
                anchors.fill: parent
                model: root.settings.homebrew
            }
        }

        PaneScroller {
            PrivacySettingsView {
                anchors.fill: parent
                model: root.settings.privacy
            }
        }

        PaneScroller {
            UpdateSettingsView {
                anchors.fill: parent
                updater: root.settings.updater
            }
        }

        PaneScroller {
            AboutSettingsView {
                anchors.fill: parent
                model: root.settings.about
            }
        }
    }

    // The room under the tabs for one pane: the pane fills it, and scrolls
    // when the window is shorter than the pane, so that Tab brings what lies
    // below the window's edge into view.
    component PaneScroller: Flickable {
        id: scroller

        default property alias pane: holder.data

        clip: true
        contentWidth: width
        contentHeight: Math.max(height, holder.children.length > 0 ? holder.children[0].implicitHeight : 0)
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: ThinScrollBar {}

        Item {
            id: holder
            width: scroller.width
            height: scroller.contentHeight
        }
    }
}
