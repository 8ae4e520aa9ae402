pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The help window's content: the topics down the side, the selected
// topic's page beside them, at most 680 wide and 32 from the column's
// top and leading edges however wide the window is.
Item {
    id: root

    required property HelpWindowModel model
    // The sidebar's width: 210 to start with, dragged between 190 and 240.
    property real sidebarWidth: 210

    implicitWidth: 880
    implicitHeight: 620

    WindowBackdrop {
        anchors.fill: parent
    }

    Rectangle {
        id: sidebar
        width: root.sidebarWidth
        height: parent.height
        color: Colors.whiteOverlay50

        ListView {
            id: topicList
            objectName: "topicList"
            anchors.fill: parent
            anchors.margins: 10
            anchors.topMargin: 16
            spacing: 2
            focus: true
            // One stop for the whole list, the topic shown, which holds the
            // focus and its ring: the arrows move between topics.
            currentIndex: -1
            interactive: false
            keyNavigationEnabled: false
            Keys.onUpPressed: root.model.moveSelection(-1)
            Keys.onDownPressed: root.model.moveSelection(1)
            Accessible.role: Accessible.List
            Accessible.name: Localized.text("help.topics.accessibility")
            model: root.model.topics

            // The topic shown takes the focus once its row has become the
            // list's stop, after the bindings that make it so.
            Timer {
                id: focusSelected
                interval: 0
                onTriggered: {
                    const row = topicList.itemAtIndex(root.model.selectedIndex);
                    if (topicList.activeFocus && row)
                        row.forceActiveFocus();
                }
            }

            Component.onCompleted: focusSelected.restart()
            onActiveFocusChanged: focusSelected.restart()

            Connections {
                target: root.model
                function onSelectionChanged() {
                    focusSelected.restart();
                }
            }

            delegate: HelpTopicRow {
                required property var modelData
                required property int index
                objectName: "topicRow" + index
                width: ListView.view.width
                title: modelData.title
                symbol: modelData.symbol
                selected: index === root.model.selectedIndex
                // Until the focus has moved on to the new topic, the last one keeps its stop.
                focusPolicy: selected || activeFocus ? Qt.TabFocus : Qt.NoFocus
                onClicked: {
                    topicList.forceActiveFocus();
                    root.model.selectedIndex = index;
                    focusSelected.restart();
                }
            }
        }
    }

    Rectangle {
        id: divider
        x: sidebar.width
        width: 1
        height: parent.height
        color: Colors.whiteOverlay90

        MouseArea {
            anchors.fill: parent
            anchors.leftMargin: -3
            anchors.rightMargin: -3
            cursorShape: Qt.SplitHCursor
            onPositionChanged: mouse => {
                if (pressed)
                    root.sidebarWidth = Math.max(190, Math.min(240, root.sidebarWidth + mouse.x - width / 2));
            }
        }
    }

    Flickable {
        id: detail
        objectName: "detailScroller"
        x: divider.x + divider.width
        width: root.width - x
        height: root.height
        contentWidth: width
        contentHeight: page.implicitHeight + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        HelpPage {
            id: page
            objectName: "helpPage"
            x: 32
            y: 32
            width: Math.min(680, detail.width - 64)
            title: root.model.pageTitle
            subtitle: root.model.pageSubtitle
            sections: root.model.sections
            buttons: root.model.buttons
            onActionTriggered: action => {
                const topic = root.model.selectedIndex;
                let hadKeys = false;
                for (let item = root.Window.activeFocusItem; item && !hadKeys; item = item.parent)
                    hadKeys = item === page;
                root.model.perform(action);
                // A button that shows another topic goes with its page: the
                // topic shown takes the keys, rather than nothing.
                if (hadKeys && root.model.selectedIndex !== topic)
                    topicList.forceActiveFocus();
            }
        }

        T.ScrollBar.vertical: ThinScrollBar {}
    }
}
