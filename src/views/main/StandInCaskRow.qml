import QtQuick
import Tarnova.Views.Cask

// PLACEHOLDER: stands in for the cask row of the cask views until they
// land: the cask's title, description, count, version and state on one
// line, with an optional eyebrow above. Replaced by CaskRowView.
Item {
    id: root

    // An entry of MainWindowModel.caskEntry.
    property var entry: ({})
    property string eyebrow
    property real textScale: Appearance.catalogTextScale

    implicitWidth: 600
    implicitHeight: (eyebrowText.visible ? eyebrowText.implicitHeight + 4 : 0) + Math.max(tile.height, texts.implicitHeight)

    Text {
        id: eyebrowText
        visible: root.eyebrow !== ""
        text: root.eyebrow
        textFormat: Text.PlainText
        font: Fonts.nunito10Heavy
        color: Colors.accent
    }

    CaskInitialTile {
        id: tile
        y: eyebrowText.visible ? eyebrowText.implicitHeight + 4 : 0
        side: 36 * root.textScale
        title: root.entry.title ?? ""
    }

    Column {
        id: texts
        x: tile.width + 12
        y: tile.y + (tile.height - height) / 2
        width: stateCapsule.x - 12 - x
        spacing: 1

        Text {
            width: parent.width
            text: root.entry.title ?? ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.nunito, 13.5, Font.ExtraBold, root.textScale)
            color: Colors.ink
        }

        Text {
            width: parent.width
            text: [root.entry.desc ?? "", (root.entry.downloads ? "↓ " + root.entry.downloads + " · " : "")
                   + "v" + (root.entry.version ?? "")].filter(part => part !== "").join("  ·  ")
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.nunito, 12, Font.DemiBold, root.textScale)
            color: Colors.inkMuted
        }
    }

    ActionCapsuleLabel {
        id: stateCapsule
        anchors.right: parent.right
        y: tile.y + (tile.height - height) / 2
        actionStyle: root.entry.actionStyle ?? ActionStyle.Install
    }
}
