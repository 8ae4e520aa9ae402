import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "HeroCard"

    GallerySample {
        label: "full width, every fact"
        stretch: true
        sampleWidth: 1086
        HeroCard {
            Layout.fillWidth: true
            services: casks.services
            entry: ({"cask": casks.cask("notInstalled"), "localState": casks.localState("notInstalled"),
                     "title": "Obsidian", "desc": "Knowledge base that works on top of a local folder of plain text Markdown files",
                     "hasDescription": true, "metaLine": "12K pours · v1.6.7 · Productivity"})
        }
    }

    GallerySample {
        label: "narrow: the facts move below the actions; no description; an update"
        stretch: true
        sampleWidth: 420
        HeroCard {
            Layout.fillWidth: true
            services: casks.services
            entry: ({"cask": casks.cask("updateAvailable"), "localState": casks.localState("updateAvailable"),
                     "title": "a-cask-without-names", "desc": "", "hasDescription": false,
                     "metaLine": "12K pours · v2024.1 · Developer Tools"})
        }
    }

    CaskViewsFixture {
        id: casks
    }
}
