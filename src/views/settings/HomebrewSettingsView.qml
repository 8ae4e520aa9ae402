pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The Homebrew pane: whether `brew` was found, the machine's architecture,
// which Homebrew installation is used (a standard location or a custom
// `brew`, typed or chosen), and what the last scan found. Qt's dialogs pick
// either a file or a folder, so `brew` itself and the Homebrew folder each
// have a button of their own.
SettingsForm {
    id: root

    required property HomebrewStatusModel model
    readonly property HomebrewLocationSettingsModel location: root.model.location

    FormSection {
        title: Localized.text("Status")

        FormRow {
            label: Localized.text("Homebrew")

            StatusLabel {
                objectName: "brewStatus"
                symbol: root.model.brewFound ? "checkmark.circle.fill" : "xmark.circle.fill"
                text: root.model.brewStatusText
                tone: root.model.brewFound ? Colors.sageText : Colors.accentText
            }

            PillButton {
                objectName: "homebrewWebsite"
                visible: !root.model.brewFound
                title: root.model.websiteButtonTitle
                onClicked: root.model.openHomebrewWebsite()
            }
        }

        FormRow {
            label: Localized.text("Architecture")

            Text {
                text: root.model.architectureText
                textFormat: Text.PlainText
                font: Fonts.nunito13Semibold
                color: Colors.inkMuted
            }
        }
    }

    FormSection {
        title: Localized.text("Paths")

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.Grouping
            Accessible.name: Localized.text("Homebrew Location")

            Repeater {
                model: root.location.choices

                LocationChoiceRow {
                    required property int index
                    required property var modelData
                    objectName: "choice" + index
                    text: modelData.title
                    brewPath: modelData.brewPath
                    checked: root.location.selectionIndex === index
                    invalid: root.location.invalidSelection
                    onToggled: {
                        root.location.choose(index)
                        checked = Qt.binding(() => root.location.selectionIndex === index)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            enabled: root.location.customPathEnabled

            PathField {
                id: pathField
                objectName: "customPath"
                Layout.fillWidth: true
                text: root.location.customPathField
                placeholderText: Localized.text("Homebrew path")
                Accessible.name: Localized.text("Custom brew path")
                onTextEdited: root.location.editCustomPath(pathField.text)
                onAccepted: root.location.submitCustomPath()
            }

            PillButton {
                objectName: "chooseBrew"
                title: Localized.text("Choose brew…")
                onClicked: {
                    root.location.choosingStarted()
                    fileDialog.open()
                }
            }

            PillButton {
                objectName: "chooseFolder"
                title: Localized.text("Choose Folder…")
                onClicked: {
                    root.location.choosingStarted()
                    folderDialog.open()
                }
            }
        }

        StatusLabel {
            objectName: "invalidMessage"
            visible: root.location.invalidSelection
            symbol: "xmark.circle.fill"
            text: Localized.text("Currently selected brew path is invalid")
            tone: Colors.accentText
        }
    }

    FormSection {
        title: Localized.text("Library")

        FormRow {
            label: Localized.text("Installed Casks")

            Text {
                objectName: "installedCasks"
                text: root.model.installedCaskCountText
                textFormat: Text.PlainText
                font: Fonts.nunito13Semibold
                color: Colors.inkMuted
            }
        }

        FormRow {
            label: Localized.text("Last Scan")

            Text {
                objectName: "lastScan"
                text: root.model.lastScanText
                textFormat: Text.PlainText
                font: Fonts.nunito13Semibold
                color: Colors.inkMuted
            }
        }
    }

    FileDialog {
        id: fileDialog
        title: Localized.text("Select the brew binary or the Homebrew installation folder")
        currentFolder: root.location.dialogFolder
        onAccepted: root.location.choosingEnded(fileDialog.selectedFile)
        onRejected: root.location.choosingEnded("")
    }

    DialogPalette {
        dialog: fileDialog
    }

    FolderDialog {
        id: folderDialog
        title: Localized.text("Select the brew binary or the Homebrew installation folder")
        currentFolder: root.location.dialogFolder
        onAccepted: root.location.choosingEnded(folderDialog.selectedFolder)
        onRejected: root.location.choosingEnded("")
    }

    DialogPalette {
        dialog: folderDialog
    }
}
