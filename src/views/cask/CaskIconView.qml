import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design

// A cask's square icon at the size the caller chooses: the image on a light
// tile once loaded; until then, or when there is none, a spinner, the
// generic window symbol, or the dark terminal tile of a command-line cask.
Item {
    id: root

    required property CaskViewServices services
    // A cask, or the presenter whose cask to show.
    property var cask
    property CaskItemModel item: null
    property real size: 38
    // The load has answered, or there is nothing to wait for.
    readonly property bool isSettled: loader.content !== CaskIconLoader.Loading

    implicitWidth: size
    implicitHeight: size

    CaskIconLoader {
        id: loader
        services: root.services
        item: root.item
        cask: root.cask
        // Hidden (a row the list keeps for reuse, a page not shown), the view
        // leaves its icon's load to the icons that show.
        shown: root.visible
    }

    Rectangle {
        id: tile
        anchors.fill: parent
        visible: loader.content !== CaskIconLoader.CommandLine
        radius: 0.28 * root.size
        color: Colors.whiteOverlay50
        border.color: Colors.whiteOverlay90
        border.width: 1
    }

    CaskIconImage {
        objectName: "iconImage"
        anchors.centerIn: parent
        width: 0.8 * root.size
        height: width
        radius: 0.18 * root.size
        loader: loader
        opacity: loader.content === CaskIconLoader.Image ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            enabled: !Appearance.reduceMotion
            NumberAnimation {
                duration: 200
                easing.type: Easing.InQuad
            }
        }
    }

    Rectangle {
        objectName: "commandLineTile"
        anchors.fill: parent
        visible: loader.content === CaskIconLoader.CommandLine
        radius: 0.28 * root.size
        color: Colors.fixedInk
        border.color: Colors.whiteOverlay90
        border.width: 1

        Text {
            anchors.centerIn: parent
            text: Localized.text(">_")
            textFormat: Text.PlainText
            font: Fonts.catalogFont(Fonts.mono, 0.34 * root.size, Font.Bold, 1)
            color: Colors.fixedCream
        }
    }

    SymbolIcon {
        objectName: "genericIcon"
        anchors.centerIn: parent
        visible: loader.content === CaskIconLoader.Generic
        name: "macwindow"
        pointSize: 0.4 * root.size
        color: Colors.inkFaint
    }

    ActivityIndicator {
        objectName: "iconSpinner"
        anchors.centerIn: parent
        visible: loader.content === CaskIconLoader.Loading
        size: 16
    }
}
