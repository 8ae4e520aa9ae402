pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The shelf-setup page of the main window: the Brewfile card (export and
// import) and the adopt-ignore card in a scrolling column, with the import
// sheet and the adopt-ignore picker. Its state lives as long as the page.
Item {
    id: root

    required property CaskCatalogViewModel viewModel
    required property CaskViewServices services
    property bool showsIgnorePicker: false
    readonly property ShelfSetupModel shelf: shelfModel
    readonly property AdoptIgnoreModel ignoreList: ignoreModel
    // The last sheet shown; never null again once set, so that its view
    // never reads a sheet that is gone.
    property BrewfileImportSheetModel presentedSheet: null
    // A sheet asked for before the page is in a window opens once it is:
    // one turn of the event loop later, when the sheets know the window too.
    readonly property bool isInWindow: Window.window !== null
    property bool sheetsCanOpen: false

    implicitWidth: 760
    implicitHeight: 560

    onIsInWindowChanged: windowSettling.restart()
    Component.onCompleted: windowSettling.restart()

    Timer {
        id: windowSettling
        interval: 0
        onTriggered: root.sheetsCanOpen = root.isInWindow
    }

    ShelfSetupModel {
        id: shelfModel
        viewModel: root.viewModel
        onImportSheetChanged: {
            if (importSheet)
                root.presentedSheet = importSheet
        }
    }

    AdoptIgnoreModel {
        id: ignoreModel
        viewModel: root.viewModel
    }

    Flickable {
        id: scroller
        objectName: "shelfScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.implicitHeight + 44
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: ThinScrollBar {}

        ColumnLayout {
            id: column
            // At most 1086 wide, 24 from either side, centred in what is left.
            width: Math.max(0, Math.min(1086, scroller.width - 48))
            x: Math.round((scroller.width - width) / 2)
            y: 12
            spacing: 16

            BrewfileCard {
                objectName: "brewfileCard"
                Layout.fillWidth: true
                model: shelfModel
                onExportRequested: {
                    shelfModel.choosingStarted()
                    saveDialog.currentFolder = shelfModel.dialogFolder
                    saveDialog.selectedFile = shelfModel.exportSuggestion
                    saveDialog.open()
                }
                onImportRequested: {
                    shelfModel.choosingStarted()
                    openDialog.currentFolder = shelfModel.dialogFolder
                    openDialog.open()
                }
            }

            AdoptIgnoreCard {
                objectName: "ignoreCard"
                Layout.fillWidth: true
                ignoreList: ignoreModel
                onAddRequested: root.showsIgnorePicker = true
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "exportDialog"
        title: Localized.text("shelfSetup.brewfile.export.title")
        fileMode: FileDialog.SaveFile
        // The page asks before replacing a file, whichever dialog runs.
        options: FileDialog.DontConfirmOverwrite // qmllint disable
        acceptLabel: Localized.text("Save")
        // Also when the page was built before it was put in its window.
        parentWindow: root.Window.window
        onAccepted: shelfModel.exportChosen(selectedFile)
        onRejected: shelfModel.choosingCancelled()
    }

    SaveDialogNameWatcher {
        dialog: saveDialog
    }

    DialogPalette {
        dialog: saveDialog
    }

    FileDialog {
        id: openDialog
        objectName: "importDialog"
        title: Localized.text("shelfSetup.brewfile.import.title")
        fileMode: FileDialog.OpenFile
        parentWindow: root.Window.window
        onAccepted: shelfModel.importChosen(selectedFile)
        onRejected: shelfModel.choosingCancelled()
    }

    DialogPalette {
        dialog: openDialog
    }

    SheetPopup {
        id: importPopup
        objectName: "importSheetPopup"
        shown: root.sheetsCanOpen && shelfModel.importSheet !== null
        title: root.presentedSheet ? root.presentedSheet.title : ""
        message: root.presentedSheet ? root.presentedSheet.subtitle : ""
        dismissible: root.presentedSheet === null || root.presentedSheet.allowsInteractiveDismissal
        onDismissRequested: root.presentedSheet.dismiss()

        // Built only while shown, over the sheet it was built for.
        Repeater {
            model: importPopup.shown && root.presentedSheet ? [root.presentedSheet] : []

            BrewfileImportSheet {
                required property BrewfileImportSheetModel modelData
                sheet: modelData
                services: root.services
            }
        }
    }

    SheetPopup {
        id: replacePopup
        objectName: "replaceQuestionPopup"
        shown: root.sheetsCanOpen && shelfModel.asksToReplace
        title: shelfModel.replaceQuestion
        onDismissRequested: shelfModel.replaceDeclined()

        Repeater {
            model: replacePopup.shown ? 1 : 0

            BrewfileReplaceQuestion {
                question: shelfModel.replaceQuestion
                onReplaceRequested: shelfModel.replaceConfirmed()
                onCancelRequested: shelfModel.replaceDeclined()
            }
        }
    }

    SheetPopup {
        id: pickerPopup
        objectName: "ignorePickerPopup"
        shown: root.sheetsCanOpen && root.showsIgnorePicker
        title: Localized.text("shelfSetup.ignore.pickerTitle")
        message: Localized.text("shelfSetup.ignore.pickerSubtitle")
        onDismissRequested: root.showsIgnorePicker = false

        Repeater {
            model: pickerPopup.shown ? 1 : 0

            AdoptIgnorePickerSheet {
                ignoreList: ignoreModel
                services: root.services
                onDoneRequested: root.showsIgnorePicker = false
            }
        }
    }
}
