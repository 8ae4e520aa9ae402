pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Settings

// One category of the disk card: swatch, label (which opens the row),
// detail, size and its control; opened, the cache's installers and the
// category's folders, each with a button that shows it in the file manager.
Item {
    id: root

    property string label
    property bool expanded
    property string detailText
    property color detailColor: Colors.inkFaint
    property string sizeText
    property int action: DiskUsageCardModel.Spacer
    property string buttonTitle
    // The button's name for screen readers: it names the category.
    property string buttonAccessibleName
    property color categoryColor: Colors.fixedSage
    property real swatchOpacity: 1
    // Each with name and sizeText.
    property var installers: []
    // Each with path and displayPath.
    property var folders: []

    signal toggleRequested()
    signal cleanRequested()
    signal openRequested(string path)

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    // The pressed button gives way to the working pill, then to what the
    // clean-up left: the focus stays on the row, on the pill while it shows.
    FocusKeeper {
        group: root
        holder: working.visible ? working : null
    }

    ColumnLayout {
        id: layout
        width: root.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.minimumHeight: 17
            spacing: 12

            Rectangle {
                implicitWidth: 9
                implicitHeight: 9
                radius: 3
                color: root.categoryColor
                opacity: root.swatchOpacity
            }

            T.AbstractButton {
                objectName: "rowLabel"
                Layout.preferredWidth: 185
                implicitHeight: labelRow.implicitHeight
                // A disclosure: it opens the category's details.
                Accessible.name: root.label
                onClicked: root.toggleRequested()

                contentItem: Item {}

                Row {
                    id: labelRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.label
                        textFormat: Text.PlainText
                        font: Fonts.nunito13Heavy
                        color: Colors.ink
                    }

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.expanded ? "chevron.down" : "chevron.right"
                        pointSize: 8
                        bold: true
                        color: Colors.inkFainter
                    }
                }
            }

            Text {
                id: detail
                objectName: "rowDetail"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: root.detailText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Fonts.nunito11Semibold
                color: root.detailColor

                HoverHandler {
                    id: detailHover
                }

                // A cut detail (what a clean-up leaves, and why) is read in full here.
                HelpTip {
                    text: root.detailText
                    visible: detailHover.hovered && detail.truncated
                }
            }

            Text {
                objectName: "rowSize"
                text: root.sizeText
                textFormat: Text.PlainText
                font: Fonts.mono10_5
                color: Colors.inkFaint
            }

            Item {
                implicitWidth: root.action === DiskUsageCardModel.Working ? working.implicitWidth : 74
                implicitHeight: Math.max(cleanButton.implicitHeight, 1)

                PillButton {
                    id: cleanButton
                    objectName: "cleanButton"
                    visible: root.action === DiskUsageCardModel.CleanButton
                    width: 74
                    anchors.verticalCenter: parent.verticalCenter
                    title: root.buttonTitle
                    Accessible.name: root.buttonAccessibleName
                    backgroundColor: Colors.amberFill
                    borderColor: Colors.amberStroke
                    foregroundColor: Colors.amberText
                    onClicked: root.cleanRequested()
                }

                WorkingPill {
                    id: working
                    objectName: "workingPill"
                    visible: root.action === DiskUsageCardModel.Working
                    anchors.verticalCenter: parent.verticalCenter
                    title: Localized.text("maintenance.working")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: Localized.format("maintenance.disk.button.accessibility", [root.label, title])
                }

                DiskAllCleanMark {
                    objectName: "allClean"
                    visible: root.action === DiskUsageCardModel.AllClean
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        ColumnLayout {
            objectName: "rowDetails"
            visible: root.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 21
            Layout.bottomMargin: 8
            spacing: 0

            Repeater {
                model: root.installers

                RowLayout {
                    id: installerLine
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 3
                    Layout.bottomMargin: 3
                    spacing: 10

                    Text {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: installerLine.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: Fonts.mono10_5
                        color: Colors.inkFaint
                    }

                    Text {
                        text: installerLine.modelData.sizeText
                        textFormat: Text.PlainText
                        font: Fonts.mono10_5
                        color: Colors.inkFainter
                    }
                }
            }

            Repeater {
                model: root.folders

                DiskFolderLine {
                    id: folderLine
                    required property var modelData
                    Layout.fillWidth: true
                    path: folderLine.modelData.path
                    displayPath: folderLine.modelData.displayPath
                    onOpenRequested: root.openRequested(folderLine.modelData.path)
                }
            }
        }
    }

    // Each row starts with a separator, drawn over it.
    Rectangle {
        width: root.width
        height: 1
        z: 1
        color: Colors.whiteOverlay75
    }
}
