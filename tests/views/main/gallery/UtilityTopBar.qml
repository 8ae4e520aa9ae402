import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "UtilityTopBar"

    GallerySample {
        label: "with a summary, and without"
        stretch: true
        sampleWidth: 700
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            UtilityTopBar { Layout.fillWidth: true; title: "Shelf Setup"; summary: "3 ignored" }
            UtilityTopBar { Layout.fillWidth: true; title: "Maintenance" }
        }
    }
}
