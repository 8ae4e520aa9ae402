import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The house pick at the top of the browse landing page: the badge, the
// cask's title and description, its actions beside its facts (below them
// when the two do not fit side by side) and a large icon tile.
GlassPanelModifier {
    id: root

    required property CaskViewServices services
    // An entry of MainWindowModel.caskEntry.
    property var entry: ({})
    // Which cask it shows, for the focus to find it again in the other view mode.
    readonly property string caskToken: root.entry.token ?? ""
    property bool isAdoptPage: false
    property real textScale: Appearance.catalogTextScale

    readonly property bool actionsBesideFacts: actions.implicitWidth + 14 + facts.implicitWidth <= textColumn.width

    radius: 20
    surface: Colors.sheetSurface
    shadow: Colors.shadowStrong
    implicitWidth: 1086
    implicitHeight: Math.max(180, Math.max(textColumn.implicitHeight, tile.height) + 44)

    Column {
        id: textColumn
        x: 28
        width: Math.max(0, root.width - 56 - 28 - tile.width)
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "heroBadge"
            bottomPadding: 6
            text: Localized.text("✷ HOUSE PICK")
            textFormat: Text.PlainText
            font.family: Fonts.nunito10Heavy.family
            font.pointSize: Fonts.nunito10Heavy.pointSize
            font.weight: Fonts.nunito10Heavy.weight
            font.letterSpacing: 2.2
            color: Colors.accentText
        }

        Text {
            objectName: "heroTitle"
            width: parent.width
            text: root.entry.title ?? ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.baloo, 28, Font.ExtraBold, root.textScale)
            color: Colors.ink
        }

        Text {
            objectName: "heroDescription"
            visible: root.entry.hasDescription ?? false
            width: Math.min(parent.width, 520)
            topPadding: 5
            text: root.entry.desc ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.nunito, 13, Font.DemiBold, root.textScale)
            color: Colors.inkMuted
        }

        Item {
            id: actionsRow
            objectName: "heroActions"
            width: parent.width
            height: 14 + (root.actionsBesideFacts ? Math.max(actions.height, facts.height)
                                                  : actions.height + 8 + facts.height)

            CaskActionsView {
                id: actions
                objectName: "heroActionsView"
                y: 14 + (root.actionsBesideFacts ? (Math.max(height, facts.height) - height) / 2 : 0)
                width: implicitWidth
                height: implicitHeight
                services: root.services
                cask: root.entry.cask
                localState: root.entry.localState
                showsUninstallControl: true
                isAdoptPage: root.isAdoptPage
            }

            Text {
                id: facts
                objectName: "heroFacts"
                x: root.actionsBesideFacts ? actions.width + 14 : 0
                y: root.actionsBesideFacts ? 14 + (Math.max(actions.height, height) - height) / 2
                                           : 14 + actions.height + 8
                width: Math.min(implicitWidth, parent.width - x)
                text: root.entry.metaLine ?? ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
                color: Colors.inkFaint
            }
        }
    }

    Rectangle {
        id: tile
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.verticalCenter: parent.verticalCenter
        width: 104
        height: 104
        radius: 26
        color: Colors.whiteOverlay50
        border.color: Colors.whiteOverlay90
        border.width: 1

        CaskIconView {
            anchors.centerIn: parent
            services: root.services
            cask: root.entry.cask
            size: 76
        }
    }
}
