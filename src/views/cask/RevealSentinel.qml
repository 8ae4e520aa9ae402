import QtQuick
import Tarnova.Views.Cask

// An invisible strip one point high, placed after the last item of a long
// list: it says `reveal` each time it comes into the flickable's view.
Item {
    id: root

    required property Flickable flickable

    signal reveal()

    function check() {
        trigger.inView = root.visible
            && Metrics.reachesViewport(root.mapToItem(root.flickable, 0, 0).y, root.height, root.flickable.height)
    }

    implicitHeight: 1
    onYChanged: check()
    onVisibleChanged: check()
    Component.onCompleted: check()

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
