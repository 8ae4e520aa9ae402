import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "CaskListRow"

    GallerySample {
        label: "the house pick's row with its eyebrow, then a plain row, each with its hairline"
        stretch: true
        sampleWidth: 700
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            CaskListRow {
                Layout.fillWidth: true
                services: casks.services
                eyebrow: "✷ HOUSE PICK"
                entries: casks.entryList({cask: casks.cask("notInstalled"), localState: casks.localState("notInstalled"),
                                          downloads: "12K"})
                entryIndex: 0
            }
            CaskListRow {
                Layout.fillWidth: true
                services: casks.services
                entries: casks.entryList({cask: casks.cask("adoptable"), localState: casks.localState("adoptable"),
                                          downloads: "3.4K"})
                entryIndex: 0
            }
        }
    }

    CaskViewsFixture {
        id: casks
    }
}
