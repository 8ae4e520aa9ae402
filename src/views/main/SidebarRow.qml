import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// One page of the sidebar: its symbol, its title and at the trailing edge a
// badge or a plain count. The selected row sits on an accent capsule; the
// whole capsule, spacer included, is the hit area.
T.AbstractButton {
    id: root

    property string title
    property string symbol
    property bool selected: false
    // "badge", "count" or "none".
    property string trailing: "none"
    property int badgeCount: 0
    property int plainCount: 0
    property real textScale: Appearance.catalogTextScale

    implicitWidth: 220
    implicitHeight: Math.max(label.implicitHeight, iconFrame.height) + 12
    opacity: pressed ? 0.7 : 1
    containmentMask: hitShape
    Accessible.name: title

    background: Rectangle {
        radius: height / 2
        visible: root.selected
        color: Colors.accentFill
        border.color: Colors.whiteOverlay90
        border.width: 1
    }

    Item {
        anchors.fill: parent

        Item {
            id: iconFrame
            x: 12
            width: 16 * root.textScale
            height: icon.height
            anchors.verticalCenter: parent.verticalCenter

            SymbolIcon {
                id: icon
                anchors.centerIn: parent
                name: root.symbol
                pointSize: 12 * root.textScale
                color: root.selected ? Colors.accentText : Colors.inkFaint
            }
        }

        Text {
            id: label
            x: iconFrame.x + iconFrame.width + 8
            width: Math.max(0, Math.min(implicitWidth, trailingItem.x - 4 - 8 - x))
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.nunito, 13, root.selected ? Font.ExtraBold : Font.DemiBold, root.textScale)
            color: root.selected ? Colors.accentText : Colors.inkSoft

            HoverHandler {
                id: titleHover
            }

            HelpTip {
                visible: titleHover.hovered
                text: root.title
            }
        }

        Item {
            id: trailingItem
            x: parent.width - 12 - width
            width: root.trailing === "badge" ? badge.implicitWidth : root.trailing === "count" ? count.implicitWidth : 0
            height: parent.height

            CountBadge {
                id: badge
                objectName: "badge"
                visible: root.trailing === "badge"
                anchors.verticalCenter: parent.verticalCenter
                count: root.badgeCount
                textScale: root.textScale
            }

            Text {
                id: count
                objectName: "plainCount"
                visible: root.trailing === "count"
                anchors.verticalCenter: parent.verticalCenter
                text: Localized.format("%lld", [root.plainCount])
                textFormat: Text.PlainText
                font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
                color: root.selected ? Colors.accentText : Colors.inkFainter
            }
        }
    }

    RoundedHitShape {
        id: hitShape
        anchors.fill: parent
    }
}
