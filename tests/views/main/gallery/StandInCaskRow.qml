import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "StandInCaskRow"

    GallerySample {
        label: "with an eyebrow; plain"
        stretch: true
        sampleWidth: 640
        ColumnLayout {
            Layout.fillWidth: true
            StandInCaskRow {
                Layout.fillWidth: true
                eyebrow: "✷ HOUSE PICK"
                entry: ({"title": "Keka", "desc": "File archiver", "version": "1.1.21", "downloads": "12K",
                         "actionStyle": ActionStyle.Install})
            }
            StandInCaskRow {
                Layout.fillWidth: true
                entry: ({"title": "Cyberduck", "desc": "Server and cloud storage browser", "version": "7.1.1",
                         "downloads": "", "actionStyle": ActionStyle.Update})
            }
        }
    }
}
