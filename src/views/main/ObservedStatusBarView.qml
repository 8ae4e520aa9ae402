import QtQuick
import Tarnova.Views.Main

// The status bar as the main window places it: the information line and the
// running operations' summary, both followed by `statusBar`.
StatusBarView {
    id: root

    required property StatusBarState statusBar

    infoLine: root.statusBar.infoLine
    hasOperation: root.statusBar.hasOperation
    operationText: root.statusBar.operationText
}
