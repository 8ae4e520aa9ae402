import QtQuick
import Tarnova.Views.Main

// The status bar as the main window places it: the information line, the
// running operations' summary and the settings' notice, all followed by
// `statusBar`.
StatusBarView {
    id: root

    required property StatusBarState statusBar

    infoLine: root.statusBar.infoLine
    hasOperation: root.statusBar.hasOperation
    operationText: root.statusBar.operationText
    notice: root.statusBar.notice
}
