import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Design

// A style's symbol and title on a capsule 28 points high. Compact, it is its
// content plus 22 points each side; full width, it spans the width offered
// with 4 points inside each end.
Rectangle {
    id: root

    property int actionStyle: ActionStyle.Install
    property bool fullWidth: false
    readonly property ActionStyle style: ActionStyle {
        kind: root.actionStyle
    }
    readonly property real horizontalPadding: fullWidth ? 4 : 22

    implicitWidth: symbol.implicitWidth + 5 + title.implicitWidth + 2 * horizontalPadding
    implicitHeight: 28
    Layout.fillWidth: fullWidth
    radius: height / 2
    color: style.fillColor
    border.color: style.strokeColor
    border.width: 1

    Item {
        id: content
        anchors.centerIn: parent
        width: Math.min(symbol.implicitWidth + 5 + title.implicitWidth,
                        Math.max(0, root.width - 2 * root.horizontalPadding))
        height: parent.height
        clip: true

        SymbolIcon {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            name: root.style.symbolName
            pointSize: root.style.symbolPointSize
            bold: true
            color: root.style.textColor
        }

        Text {
            id: title
            x: symbol.width + 5
            width: Math.max(0, content.width - x)
            anchors.verticalCenter: parent.verticalCenter
            text: root.style.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.nunito12Heavy
            color: root.style.textColor
        }
    }
}
