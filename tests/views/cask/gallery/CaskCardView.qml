pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskCardView: every action state"

    CaskViewsFixture {
        id: fixture
    }

    GridLayout {
        columns: 3
        columnSpacing: 14
        rowSpacing: 14

        Repeater {
            model: fixture.cases

            CaskCardView {
                id: card
                required property string modelData
                Layout.preferredWidth: 280
                services: fixture.services
                entries: fixture.entryList({cask: fixture.cask(card.modelData),
                                            localState: fixture.localState(card.modelData),
                                            downloads: fixture.downloads(card.modelData),
                                            categoryId: card.modelData === "notInstalled" ? "" : "productivity",
                                            categoryName: "Productivity"})
                entryIndex: 0
                isAdoptPage: card.modelData === "adoptable"
            }
        }
    }
}
