import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// What a cask shows instead of its actions while an operation is queued or
// running: the operation and its phase, the bytes when known, a fill that
// follows the download, and Cancel while the operation can be cancelled.
Rectangle {
    id: root

    required property CaskOperationWatcher operation
    property bool fullWidth: false
    // What a screen reader calls Cancel; the embedding view names its cask there.
    property string cancelAccessibleName: Localized.text("Cancel operation")
    // Spacers share the width when the row has a flexible part; otherwise the content sits centred.
    readonly property bool expands: operation.hasByteProgress || operation.canCancel

    implicitWidth: Math.max(200, row.implicitWidth) + 24
    implicitHeight: 28
    Layout.fillWidth: fullWidth
    radius: height / 2
    color: Colors.whiteOverlay50
    Accessible.role: Accessible.StaticText
    Accessible.name: operation.accessibleLabel

    SmoothProgressFill {
        anchors.fill: parent
        visible: root.operation.hasByteProgress
        fraction: root.operation.fraction
        color: root.operation.tint
        opacity: 0.18
    }

    IndeterminateProgressFill {
        anchors.fill: parent
        visible: !root.operation.hasByteProgress && root.operation.showsIndeterminateProgress
        color: root.operation.tint
        opacity: 0.18
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.color: Colors.whiteOverlay75
        border.width: 1
    }

    RowLayout {
        id: row
        anchors.fill: parent
        // A capsule squeezed below its content never spills over its neighbours.
        clip: true
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 6

        Item {
            Layout.fillWidth: !root.expands
        }

        SymbolIcon {
            visible: root.operation.showsDownloadIcon
            name: "arrow.down"
            pointSize: 9
            bold: true
            color: root.operation.tint
        }

        ActivityIndicator {
            visible: !root.operation.showsDownloadIcon
            size: 14
        }

        Text {
            objectName: "phaseLabel"
            visible: root.operation.hasByteProgress
            text: root.operation.phaseLabel
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: Fonts.nunito10Semibold
            color: Colors.inkMuted
        }

        Text {
            objectName: "statusLabel"
            visible: !root.operation.hasByteProgress
            Layout.fillWidth: root.operation.canCancel
            Layout.minimumWidth: 0
            text: root.operation.statusText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.nunito11Semibold
            color: Colors.inkMuted
        }

        Item {
            visible: root.operation.hasByteProgress
            Layout.fillWidth: true
            Layout.minimumWidth: 6
        }

        Text {
            objectName: "byteLabel"
            visible: root.operation.hasByteProgress
            text: root.operation.byteText
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: Fonts.nunito9Semibold
            color: Colors.inkMuted
        }

        T.AbstractButton {
            id: cancelButton
            objectName: "cancelOperationButton"
            visible: root.operation.canCancel
            // The symbol's 10-point box padded by 4 on every edge.
            implicitWidth: 18
            implicitHeight: 18
            hoverEnabled: true
            containmentMask: cancelHitShape
            Accessible.name: root.cancelAccessibleName
            onClicked: root.operation.cancel()

            contentItem: Rectangle {
                radius: width / 2
                color: Colors.whiteOverlay50
                border.color: Colors.whiteOverlay75
                border.width: 1

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    pointSize: 8
                    bold: true
                    color: Colors.inkMuted
                }
            }

            RoundedHitShape {
                id: cancelHitShape
                anchors.fill: parent
            }

            HelpTip {
                text: Localized.text("Cancel operation")
                visible: cancelButton.hovered
            }
        }

        Item {
            Layout.fillWidth: !root.expands
        }
    }
}
