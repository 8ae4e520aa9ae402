import QtQuick
import Tarnova.Views.Design

// Brings `flickable` back to its top, without animation, whenever `trigger`
// changes while it is scrolled down; and keeps it at its top while it rests
// there and its top moves.
ScrollResetTrigger {
    id: root

    required property Flickable flickable

    readonly property real flickableTop: flickable.originY - flickable.topMargin

    position: flickable.contentY
    onFlickableTopChanged: moveTop(flickableTop, flickable.contentY)
    Component.onCompleted: moveTop(flickableTop, flickable.contentY)
    onResetRequested: flickable.contentY = flickableTop
}
