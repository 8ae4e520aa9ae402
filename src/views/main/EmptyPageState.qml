import QtQuick
import Tarnova.Views.Design

// What a list page shows when it has no cask: that there is nothing there,
// and why, in the words the page model chose.
Column {
    id: root

    property string headline
    property string reason

    spacing: 6
    // Read out as one when it holds the focus, after the list's last cask left.
    Accessible.role: Accessible.StaticText
    Accessible.name: root.headline
    Accessible.description: root.reason

    Text {
        objectName: "emptyHeadline"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: root.headline
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.baloo18Heavy
        color: Colors.ink
    }

    Text {
        objectName: "emptyReason"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: root.reason
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Fonts.nunito13SemiboldAlt
        color: Colors.inkMuted
    }
}
