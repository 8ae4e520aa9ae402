import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "UpdateAllConfirmation"
    implicitWidth: 520
    implicitHeight: 320

    UpdateAllConfirmation {
        id: confirmation
        message: "Update 4 apps now? Running apps may be closed while they update."
    }

    // Opened once the page is in a window.
    Timer {
        running: true
        interval: 0
        onTriggered: confirmation.shown = true
    }
}
