import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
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
            entry: ({"title": "Keka", "desc": "File archiver that packs and unpacks almost anything",
                     "hasDescription": true, "metaLine": "12K pours · v1.1.21 · Utilities",
                     "actionStyle": ActionStyle.Install})
        }
    }

    GallerySample {
        label: "narrow: the facts move below the actions; no description"
        stretch: true
        sampleWidth: 420
        HeroCard {
            Layout.fillWidth: true
            entry: ({"title": "a-cask-without-names", "desc": "", "hasDescription": false,
                     "metaLine": "12K pours · v2024.1 · Developer Tools", "actionStyle": ActionStyle.Update})
        }
    }
}
