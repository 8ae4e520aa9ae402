import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    title: "CaskInfoTable: rows as the catalogue sets them, links in the accent"

    CaskViewsFixture {
        id: fixture
    }

    GallerySample {
        label: "firefox"

        CaskInfoTable {
            model: CaskInfoModel {
                services: fixture.services
                cask: fixture.cask("notInstalled")
                rows: fixture.infoRows("notInstalled")
            }
        }
    }
}
