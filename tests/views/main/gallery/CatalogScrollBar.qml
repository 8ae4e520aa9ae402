import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "CatalogScrollBar"

    GallerySample {
        label: "a list scrolled a little"
        ListView {
            width: 200
            height: 120
            clip: true
            contentY: 40
            model: 20
            delegate: Text { required property int index; text: "Row " + index }
            T.ScrollBar.vertical: CatalogScrollBar {}
        }
    }
}
