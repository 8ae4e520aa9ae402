import QtQuick
import Tarnova.Views.Design

// An invisible strip one point high, placed after the last item of a long
// list: it says `reveal` each time it comes into the flickable's view.
Item {
    id: root

    required property Flickable flickable

    signal reveal()

    // A list moves its footer several times while it lays out; the strip is
    // judged once things have settled, so that a passing position never counts.
    function check() {
        settle.restart()
    }

    function evaluate() {
        trigger.inView = root.visible && root.flickable.height > 0
            && Metrics.reachesViewport(root.mapToItem(root.flickable, 0, 0).y, root.height, root.flickable.height)
    }

    implicitHeight: 1
    onYChanged: check()
    onVisibleChanged: check()
    Component.onCompleted: check()

    Timer {
        id: settle
        interval: 0
        onTriggered: root.evaluate()
    }

    RevealTrigger {
        id: trigger
        onRevealed: root.reveal()
    }

    Connections {
        target: root.flickable

        function onContentYChanged() {
            root.check()
        }

        function onHeightChanged() {
            root.check()
        }

        function onContentHeightChanged() {
            root.check()
        }
    }
}
