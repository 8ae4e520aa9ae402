pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main
import Tarnova.Views.MainFixtures

GalleryPage {
    title: "BrowseSectionView"

    GallerySample {
        label: "the first section of the fixture catalogue, as cards"
        Repeater {
            model: fixture.model.browseSections

            BrowseSectionView {
                required property int index
                required title
                required casks
                visible: index === 0
                width: 1086
                cardWidth: 261
                services: fixture.model.caskViews
            }
        }
    }

    MainWindowFixture {
        id: fixture
        scenario: "browse"
    }
}
