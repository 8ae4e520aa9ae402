import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design

// A folder of an opened disk row, with the button that shows it in the file
// manager; a path wider than the row is shortened in the middle.
Item {
    id: root

    property string path
    property string displayPath

    signal openRequested()

    implicitWidth: pathText.implicitWidth + 10 + openButton.implicitWidth
    implicitHeight: Math.max(pathText.implicitHeight, openButton.implicitHeight) + 8

    Text {
        id: pathText
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, root.width - openButton.implicitWidth - 10))
        text: root.displayPath
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font: Fonts.mono10_5
        color: Colors.inkFaint
    }

    T.AbstractButton {
        id: openButton
        objectName: "openFolder"
        x: Math.min(pathText.width, pathText.contentWidth) + 10
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        hoverEnabled: true
        Accessible.name: Localized.text("maintenance.disk.openFinder")
        onClicked: root.openRequested()

        contentItem: SymbolIcon {
            name: "arrow.right.circle"
            pointSize: 11
            color: Colors.inkFaint
        }

        HelpTip {
            text: Localized.text("maintenance.disk.openFinder")
            visible: openButton.hovered
        }
    }
}
