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
                casks: [{"cask": casks.cask("notInstalled"), "localState": casks.localState("notInstalled"),
                         "downloads": "12K", "categoryId": "productivity", "categoryName": "Productivity",
                         "subcategoryNames": []},
                        {"cask": casks.cask("updateAvailable"), "localState": casks.localState("updateAvailable"),
                         "downloads": "3.4K", "categoryId": "", "categoryName": "", "subcategoryNames": []}]
            }
            CaskCollectionRow {
                width: 536
                listMode: true
                services: casks.services
                casks: [{"cask": casks.cask("installed"), "localState": casks.localState("installed"),
                         "downloads": "950", "categoryId": "", "categoryName": "", "subcategoryNames": []}]
            }
        }
    }

    CaskViewsFixture {
        id: casks
    }
}
