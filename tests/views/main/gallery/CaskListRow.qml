import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "CaskListRow"

    GallerySample {
        label: "two rows with their hairlines"
        stretch: true
        sampleWidth: 640
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            CaskListRow {
                Layout.fillWidth: true
                entry: ({"title": "Keka", "desc": "File archiver", "version": "1.1.21", "downloads": "12K",
                         "actionStyle": ActionStyle.Install})
            }
            CaskListRow {
                Layout.fillWidth: true
                entry: ({"title": "mpv", "desc": "Media player", "version": "0.29.1", "downloads": "3.4K",
                         "actionStyle": ActionStyle.Open})
            }
        }
    }
}
