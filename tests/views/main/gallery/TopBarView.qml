import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "TopBarView"

    GallerySample {
        label: "a plain page: title, count, switch, search"
        stretch: true
        sampleWidth: 1086
        TopBarView { Layout.fillWidth: true; title: "Browse"; caskCount: 320 }
    }

    GallerySample {
        label: "Updates: greedy, Update All and the sort menu in one row"
        stretch: true
        sampleWidth: 1086
        TopBarView {
            Layout.fillWidth: true
            title: "Updates"
            caskCount: 4
            hasGreedy: true
            greedyUpdates: true
            offersUpdateAll: true
            updateAllCount: 4
            showsSort: true
            sortOption: 1
            sortOptions: [{"value": 0, "title": "Most Popular"}, {"value": 1, "title": "Name (A→Z)"}]
            searchText: "bb"
        }
    }

    GallerySample {
        label: "too narrow for one row: the controls move to a second"
        stretch: true
        sampleWidth: 560
        TopBarView {
            Layout.fillWidth: true
            title: "Top Charts"
            caskCount: 7600
            showsSort: true
            hasPeriod: true
            sortOptions: [{"value": 0, "title": "Most Popular"}]
        }
    }

    GallerySample {
        label: "a long title is cut short; Update All running"
        stretch: true
        sampleWidth: 560
        TopBarView {
            Layout.fillWidth: true
            title: "A category with a very long localised name indeed"
            caskCount: 12
            offersUpdateAll: true
            isUpdatingAll: true
            hasGreedy: true
        }
    }
}
