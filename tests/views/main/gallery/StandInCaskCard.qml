import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "StandInCaskCard"

    GallerySample {
        label: "installable with a category; with an update; no count, no category, no description"
        StandInCaskCard {
            width: 261
            entry: ({"title": "Keka", "desc": "File archiver", "version": "1.1.21", "downloads": "12K",
                     "categoryId": "utilities", "categoryName": "Utilities", "actionStyle": ActionStyle.Install})
        }
        StandInCaskCard {
            width: 261
            entry: ({"title": "BBEdit", "desc": "Text editor for the Mac that does not suck and has a long description",
                     "version": "13.0.1", "downloads": "1.2K", "categoryId": "developer-tools",
                     "categoryName": "Developer Tools", "actionStyle": ActionStyle.Update})
        }
        StandInCaskCard {
            width: 261
            entry: ({"title": "a-very-long-token-name-without-a-display-name", "desc": "", "version": "latest",
                     "downloads": "", "categoryId": "", "categoryName": "", "actionStyle": ActionStyle.Open})
        }
    }
}
