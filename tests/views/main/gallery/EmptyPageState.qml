import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

// The words of the empty pages that no window picture shows; the others
// are pictured on their pages (ContentView_empty*).
GalleryPage {
    title: "EmptyPageState"

    GallerySample {
        label: "Recently Added with nothing new"
        EmptyPageState {
            width: 460
            headline: Localized.text("emptyPage.recentlyAdded.headline")
            reason: Localized.format("emptyPage.recentlyAdded.reason", [30])
        }
    }

    GallerySample {
        label: "Featured with none of its picks"
        EmptyPageState {
            width: 460
            headline: Localized.text("emptyPage.featured.headline")
            reason: Localized.text("emptyPage.featured.reason")
        }
    }

    GallerySample {
        label: "Top Charts with no catalogue"
        EmptyPageState {
            width: 460
            headline: Localized.text("emptyPage.catalog.headline")
            reason: Localized.text("emptyPage.catalog.reason")
        }
    }
}
