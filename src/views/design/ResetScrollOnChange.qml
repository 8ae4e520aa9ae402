import QtQuick
import Tarnova.Views.Design

// Brings `flickable` back to its top, without animation, whenever `trigger`
// changes while it is scrolled down; keeps it at its top while it rests
// there and its top moves; and brings it back to its end when its content
// shrinks above its offset.
ScrollResetTrigger {
    id: root

    required property Flickable flickable

    readonly property real flickableTop: flickable.originY - flickable.topMargin

    position: flickable.contentY
    end: flickable.originY + flickable.contentHeight + flickable.bottomMargin - flickable.height
    // Once the list has laid out what replaced it; a flick in progress keeps to its own bounds.
    onEndChanged: settleLater.restart()
    // Asked once the list has laid out its new end, so nothing waits to be laid out.
    onMoveRequested: offset => flickable.contentY = offset
    onFlickableTopChanged: moveTop(flickableTop, flickable.contentY)
    Component.onCompleted: moveTop(flickableTop, flickable.contentY)
    onResetRequested: {
        root.layOut();
        // Read after the layout: the list may have moved its origin.
        flickable.contentY = flickable.originY - flickable.topMargin;
    }

    readonly property Timer settleLater: Timer {
        interval: 0
        onTriggered: root.settle()
    }

    // A list view moved while its model's changes wait to be laid out drops
    // them and makes its rows again from where it stood, past the end of a
    // shorter list: only its first row would show. The changes go first.
    function layOut() {
        const list = root.flickable as ListView;
        if (list)
            list.forceLayout();
    }

    function settle() {
        if (!flickable.moving)
            root.keepWithinReach();
    }
}
