import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design

// One check of the health card: a pass or advisory badge, the check's
// title and its detail, which shows four lines until it is opened. The
// detail is brew's own text: plain and selectable.
Item {
    id: root

    property bool passed
    property string label
    property string detail
    // The detail has enough lines to offer Show More.
    property bool needsToggle
    property bool expanded

    signal toggleRequested()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 22

    RowLayout {
        id: row
        y: 11
        width: root.width
        spacing: 12

        Rectangle {
            objectName: "statusBadge"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 22
            implicitHeight: 22
            radius: 11
            color: root.passed ? Colors.sageFill : Colors.amberFill
            border.color: root.passed ? Colors.sageStroke : Colors.amberStroke
            border.width: 1

            Text {
                anchors.centerIn: parent
                text: root.passed ? "✓" : "!"
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Black
                color: root.passed ? Colors.sageText : Colors.amberText
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: root.label
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito13Heavy
                color: Colors.ink
            }

            TextEdit {
                id: detailText
                objectName: "checkDetail"
                visible: root.detail !== ""
                Layout.fillWidth: true
                // Four lines until opened; the rest is cut off, not elided, so it stays selectable.
                Layout.preferredHeight: root.expanded ? implicitHeight
                                                      : Math.min(implicitHeight, 4 * metrics.lineSpacing + 1)
                clip: true
                text: root.detail
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                font: Fonts.nunito11Semibold
                color: Colors.inkMuted
                selectionColor: Colors.accentFill
                selectedTextColor: Colors.ink

                FontMetrics {
                    id: metrics
                    font: Fonts.nunito11Semibold
                }
            }

            Text {
                objectName: "detailToggle"
                visible: root.needsToggle
                Layout.topMargin: 2
                text: Localized.text(root.expanded ? "maintenance.health.showLess" : "maintenance.health.showMore")
                textFormat: Text.PlainText
                font: Fonts.nunito11Semibold
                color: Colors.accentText

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.toggleRequested()
                }

                // Tab and screen readers reach the toggle as a button named by its words.
                T.AbstractButton {
                    objectName: "detailToggleButton"
                    anchors.fill: parent
                    Accessible.name: parent.text
                    onClicked: root.toggleRequested()
                }
            }
        }
    }

    // Every row, the first one too, starts with a separator, drawn over it.
    Rectangle {
        width: root.width
        height: 1
        z: 1
        color: Colors.whiteOverlay75
    }
}
