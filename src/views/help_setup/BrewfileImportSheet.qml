pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The Brewfile import sheet: the file's entries to choose from, then the
// installs one after another with a progress bar, then how many were
// installed. Its model decides every text and what each control does. In
// a window too short for it, what lies between its title and its answers
// scrolls.
Item {
    id: root

    required property BrewfileImportSheetModel sheet
    required property CaskViewServices services

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * column.y

    SheetSurface {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 2 * x
        height: root.height - 2 * y
        spacing: 10

        Text {
            objectName: "sheetTitle"
            Layout.fillWidth: true
            Layout.minimumHeight: implicitHeight
            text: root.sheet.title
            textFormat: Text.PlainText
            font: Fonts.baloo16Heavy
            color: Colors.ink
        }

        SheetBody {
            objectName: "sheetBody"

            Text {
                objectName: "sheetSubtitle"
                Layout.fillWidth: true
                text: root.sheet.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font: Fonts.mono10_5
                color: Colors.inkFaint
            }

            Text {
                objectName: "skippedLines"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.sheet.skippedLinesText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: Colors.inkMuted
            }

            // --- Choosing ------------------------------------------------

            ColumnLayout {
                objectName: "previewPhase"
                visible: root.sheet.phase === BrewfileImportSheetModel.Preview
                Layout.fillWidth: true
                spacing: 0

                Item {
                    visible: !root.sheet.hasNewEntries
                    Layout.fillWidth: true
                    implicitHeight: nothingText.implicitHeight + 20

                    RowHairline {}

                    Text {
                        id: nothingText
                        objectName: "nothingToChoose"
                        y: 10
                        width: parent.width
                        text: root.sheet.nothingToChooseText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Fonts.nunito11Semibold
                        color: Colors.inkFaint
                    }
                }

                Item {
                    visible: root.sheet.hasNewEntries
                    Layout.fillWidth: true
                    implicitHeight: selectAll.implicitHeight + 14

                    RowHairline {}

                    SheetCheckBox {
                        id: selectAll
                        objectName: "selectAll"
                        anchors.verticalCenter: parent.verticalCenter
                        label: root.sheet.selectAllLabel
                        checked: root.sheet.allSelected
                        onToggled: root.sheet.setAllSelected(checked)
                    }
                }

                ListView {
                    id: entries
                    objectName: "entryList"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(300, contentHeight)
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.sheet.rows
                    T.ScrollBar.vertical: ThinScrollBar {
                        id: entryScrollBar
                    }

                    delegate: Item {
                        id: line
                        required property int index
                        required property int kind
                        required property string token
                        required property string text
                        required property string detail
                        required property var cask
                        required property string tileLetter
                        required property bool isSelected
                        readonly property bool isHeader: kind === BrewfileImportRows.SkippedHeader
                                                         || kind === BrewfileImportRows.UnimportableHeader

                        width: ListView.view.width - entryScrollBar.reservedWidth
                        implicitHeight: isHeader ? header.implicitHeight : entry.implicitHeight

                        BrewfileListHeader {
                            id: header
                            visible: line.isHeader
                            width: parent.width
                            text: line.text
                            isWarning: line.kind === BrewfileImportRows.UnimportableHeader
                        }

                        BrewfileEntryRow {
                            id: entry
                            objectName: "entry_" + line.token
                            visible: !line.isHeader
                            width: parent.width
                            services: root.services
                            kind: line.kind
                            token: line.token
                            name: line.text
                            detail: line.detail
                            cask: line.cask
                            tileLetter: line.tileLetter
                            isSelected: line.isSelected
                            onToggled: selected => root.sheet.setSelected(line.token, selected)
                        }
                    }
                }

            }

            // --- Installing ----------------------------------------------

            ColumnLayout {
                objectName: "runningPhase"
                visible: root.sheet.phase === BrewfileImportSheetModel.Running
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 10

                BrewfileImportProgressBar {
                    objectName: "progressBar"
                    Layout.fillWidth: true
                    fraction: root.sheet.progressFraction
                }

                Text {
                    objectName: "progressLine"
                    Layout.fillWidth: true
                    text: root.sheet.progressLine
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: Fonts.mono10_5
                    color: Colors.inkFaint
                }
            }

            // --- Done ----------------------------------------------------

            ColumnLayout {
                objectName: "donePhase"
                visible: root.sheet.phase === BrewfileImportSheetModel.Done
                Layout.fillWidth: true
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 10

                    // The tick only when every chosen cask was installed.
                    BrewfileDoneMark {
                        objectName: "doneMark"
                        visible: root.sheet.allInstalled
                        size: 20
                    }

                    SymbolIcon {
                        objectName: "failedMark"
                        visible: !root.sheet.allInstalled
                        name: "exclamationmark.triangle"
                        pointSize: 20
                        bold: true
                        color: Colors.amberText
                    }

                    Text {
                        objectName: "summary"
                        Layout.fillWidth: true
                        text: root.sheet.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Fonts.nunito11Semibold
                        color: root.sheet.allInstalled ? Colors.inkMuted : Colors.ink
                    }
                }

                Text {
                    objectName: "failureLines"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.sheet.failureLines
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Fonts.nunito11Semibold
                    color: Colors.inkMuted
                }
            }
        }

        // --- Answers -----------------------------------------------------

        SheetButtonRow {
            visible: root.sheet.phase === BrewfileImportSheetModel.Preview
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.minimumHeight: implicitHeight

            PillButton {
                objectName: "installButton"
                visible: root.sheet.hasNewEntries
                enabled: root.sheet.canInstall
                opacity: enabled ? (pressed ? 0.7 : 1) : 0.5
                title: root.sheet.installButtonTitle
                backgroundColor: Colors.accentFill
                borderColor: Colors.accentStroke
                foregroundColor: Colors.accentText
                SheetAnswer.isDefault: true
                onClicked: root.sheet.startImport()
            }

            PillButton {
                objectName: "dismissButton"
                title: root.sheet.dismissTitle
                SheetAnswer.declines: true
                onClicked: root.sheet.dismiss()
            }
        }

        SheetButtonRow {
            visible: root.sheet.phase === BrewfileImportSheetModel.Done
            Layout.fillWidth: true
            Layout.minimumHeight: implicitHeight

            PillButton {
                objectName: "doneButton"
                title: Localized.text("Done")
                backgroundColor: Colors.sageFill
                borderColor: Colors.sageStroke
                foregroundColor: Colors.sageText
                SheetAnswer.isDefault: true
                SheetAnswer.declines: true
                onClicked: root.sheet.dismiss()
            }
        }
    }
}
