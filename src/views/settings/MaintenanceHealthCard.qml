pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The health card: its summary, the Review / Hide pill and the Run button,
// and below them the checks of the last run while the list is open.
GlassPanelModifier {
    id: root

    required property MaintenancePageModel page

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 20
        y: 16
        width: root.width - 40
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    text: Localized.text("maintenance.health.cardTitle")
                    textFormat: Text.PlainText
                    font: Fonts.baloo16Heavy
                    color: Colors.ink
                }

                Text {
                    objectName: "healthSummary"
                    Layout.fillWidth: true
                    text: root.page.healthSummaryText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Fonts.nunito11Semibold
                    color: Colors.inkMuted
                }
            }

            PillButton {
                objectName: "reviewPill"
                visible: root.page.showsReviewPill
                title: root.page.reviewPillTitle
                onClicked: root.page.toggleAdvisories()
            }

            T.AbstractButton {
                id: runButton
                objectName: "runButton"
                enabled: !root.page.doctorRunning
                Accessible.name: root.page.runButtonTitle
                topPadding: 5
                bottomPadding: 5
                leftPadding: 16
                rightPadding: 16
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                opacity: pressed ? 0.7 : 1
                onClicked: root.page.runHealthChecks()

                background: Rectangle {
                    radius: height / 2
                    color: Colors.accentFill
                    border.color: Colors.accentStroke
                    border.width: 1
                }

                contentItem: Row {
                    spacing: 7

                    ActivityIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.page.doctorRunning
                        size: 10
                        color: Colors.accentText
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.page.runButtonTitle
                        textFormat: Text.PlainText
                        font: Fonts.nunito12Heavy
                        color: Colors.accentText
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "checkList"
            visible: root.page.showsCheckList
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 0

            Repeater {
                model: root.page.checks

                MaintenanceCheckRow {
                    required property var modelData
                    Layout.fillWidth: true
                    objectName: "check-" + modelData.id
                    passed: modelData.passed
                    label: modelData.label
                    detail: modelData.detail
                    needsToggle: modelData.needsToggle
                    expanded: root.page.expandedChecks.indexOf(modelData.id) >= 0
                    onToggleRequested: root.page.toggleCheck(modelData.id)
                }
            }
        }
    }
}
