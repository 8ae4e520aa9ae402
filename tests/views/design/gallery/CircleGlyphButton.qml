import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "CircleGlyphButton: the uninstall glyph, enabled and held back"

    GallerySample {
        label: "enabled, disabled"

        CircleGlyphButton {}

        CircleGlyphButton {
            enabled: false
        }
    }
}
