import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The application menu's "Check for Updates…", as an action that a menu
// item or a button shows: never disabled; while no check may start,
// triggering it does nothing.
T.Action {
    id: root

    required property UpdaterService updater

    text: Localized.text("Check for Updates…")
    onTriggered: root.updater.checkForUpdates()
}
