import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "CaskCollectionRow"

    GallerySample {
        label: "as cards, then as a list row"
        Column {
            spacing: 14
            CaskCollectionRow {
                width: 536
                cardWidth: 261
                casks: [{"title": "Keka", "desc": "File archiver", "version": "1.1.21", "downloads": "12K",
                         "actionStyle": ActionStyle.Install},
                        {"title": "mpv", "desc": "Media player", "version": "0.29.1", "downloads": "3.4K",
                         "actionStyle": ActionStyle.Open}]
            }
            CaskCollectionRow {
                width: 536
                listMode: true
                casks: [{"title": "Keka", "desc": "File archiver", "version": "1.1.21", "downloads": "12K",
                         "actionStyle": ActionStyle.Install}]
            }
        }
    }
}
