import QtQuick
import Tarnova.Views.Cask

// PLACEHOLDER: stands in for the cask card of the cask views until they
// land, showing what the grid hands a card (title, description, count,
// version, category and the cask's state) so the grid can be laid out and
// judged. Replaced by CaskCardView.
GlassPanelModifier {
    id: root

    // An entry of MainWindowModel.caskEntry.
    property var entry: ({})
    property real textScale: Appearance.catalogTextScale

    signal categorySelected(string categoryId)

    radius: 18
    surface: Colors.cardSurface
    shadow: Colors.shadow
    implicitWidth: 280
    implicitHeight: column.implicitHeight + 28

    Column {
        id: column
        x: 16
        y: 14
        width: root.width - 32
        spacing: 8

        Row {
            width: parent.width
            spacing: 12

            CaskInitialTile {
                id: tile
                side: 44 * root.textScale
                title: root.entry.title ?? ""
            }

            Column {
                width: parent.width - tile.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    width: parent.width
                    text: root.entry.title ?? ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Fonts.catalogFont(Fonts.baloo, 16, Font.ExtraBold, root.textScale)
                    color: Colors.ink
                }

                Text {
                    width: parent.width
                    text: (root.entry.downloads ? "↓ " + root.entry.downloads + " · " : "") + "v" + (root.entry.version ?? "")
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
                    color: Colors.inkFaint
                }
            }
        }

        Text {
            width: parent.width
            height: 2 * fontMetrics.lineSpacing
            text: root.entry.desc ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: fontMetrics.font
            color: Colors.inkMuted

            FontMetrics {
                id: fontMetrics
                font: Fonts.catalogFont(Fonts.nunito, 12.5, Font.DemiBold, root.textScale)
            }
        }

        Item {
            width: parent.width
            height: Math.max(chip.implicitHeight, stateCapsule.implicitHeight)

            PillButton {
                id: chip
                objectName: "categoryChip"
                visible: (root.entry.categoryId ?? "") !== ""
                width: Math.min(implicitWidth, parent.width - stateCapsule.width - 8)
                anchors.verticalCenter: parent.verticalCenter
                title: root.entry.categoryName ?? ""
                onClicked: root.categorySelected(root.entry.categoryId)
            }

            ActionCapsuleLabel {
                id: stateCapsule
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                actionStyle: root.entry.actionStyle ?? ActionStyle.Install
            }
        }
    }
}
