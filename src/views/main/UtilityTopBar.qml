import QtQuick
import Tarnova.Views.Cask

// The bar above the shelf-setup and maintenance pages: the page's title and,
// when there is one, a summary at the trailing end, on a glass capsule.
GlassPanelModifier {
    id: root

    property string title
    property string summary

    radius: height / 2
    surface: Colors.panelSurface
    shadow: Colors.shadow
    implicitHeight: Math.max(titleText.implicitHeight, summaryText.implicitHeight) + 24

    Item {
        anchors.fill: parent

        Text {
            id: titleText
            x: 20
            width: Math.min(implicitWidth, parent.width - 40 - (summaryText.visible ? summaryText.width + 10 : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.baloo18Heavy
            color: Colors.ink
        }

        Text {
            id: summaryText
            visible: root.summary !== ""
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, parent.width - 40 - titleText.implicitWidth - 10))
            text: root.summary
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.nunito11_5Semibold
            color: Colors.inkFaint
        }
    }
}
