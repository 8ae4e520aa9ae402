import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "SearchField"

    GallerySample {
        label: "empty, with text and its clear button, at the narrowest"
        SearchField {}
        SearchField { text: "video editor" }
        SearchField { width: 140; text: "a long search text" }
    }
}
