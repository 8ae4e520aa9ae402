import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// The faded uninstall glyph of a cask that cannot be uninstalled here; while
// the pointer rests on it, a bubble above it tells why. A screen reader hears
// an unavailable Uninstall and the reason; Tab passes it by.
UnavailableControl {
    id: root

    // Why the cask cannot be uninstalled here.
    property string message
    property bool showsMessage: hover.hovered

    implicitWidth: glyph.implicitWidth + 14
    implicitHeight: implicitWidth
    z: showsMessage ? 10 : 0
    Accessible.role: Accessible.Button
    Accessible.name: Localized.text("Uninstall")
    Accessible.description: message

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: Colors.whiteOverlay75
        border.width: 1

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Colors.whiteOverlay50
            opacity: 0.5
        }

        SymbolIcon {
            id: glyph
            anchors.centerIn: parent
            name: "trash"
            pointSize: 10
            color: Colors.inkFainter
        }
    }

    HoverHandler {
        id: hover
    }

    // In the window's overlay, so that neighbouring views never cover it; it
    // takes no presses.
    T.Popup {
        id: bubble
        objectName: "uninstallReason"
        visible: root.showsMessage && root.message !== ""
        // Its top trailing corner at the glyph's, moved 48 points up.
        x: root.width - width
        y: -48
        closePolicy: T.Popup.NoAutoClose
        focus: false
        modal: false
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7

        width: 220 + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding

        contentItem: Text {
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font: Fonts.nunito11Semibold
            color: Colors.ink
        }

        background: Item {
            GlassPanelSurface {
                anchors.fill: parent
                anchors.margins: -shadowMargin
                radius: 8
                surface: Colors.panelSurface
                shadowColor: Colors.shadow
                edgeTop: Colors.whiteOverlay90
                edgeBottom: Colors.whiteOverlay90
            }
        }
    }
}
