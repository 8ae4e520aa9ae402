import QtQuick
import Tarnova.Views.Cask

// Brings `flickable` back to its top, without animation, whenever `trigger`
// changes while it is scrolled down.
ScrollResetTrigger {
    id: root

    required property Flickable flickable

    atTop: Metrics.isAtTop(flickable.contentY, flickable.originY, flickable.topMargin)
    onResetRequested: flickable.contentY = flickable.originY - flickable.topMargin
}
