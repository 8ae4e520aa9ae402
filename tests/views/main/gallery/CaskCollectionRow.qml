import QtQuick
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
                services: casks.services
                list: casks.entries(["notInstalled", "updateAvailable"])
                cardCount: 2
            }
            CaskCollectionRow {
                width: 536
                listMode: true
                services: casks.services
                list: casks.entries(["installed"])
                cardCount: 1
            }
        }
    }

    CaskViewsFixture {
        id: casks
    }
}
