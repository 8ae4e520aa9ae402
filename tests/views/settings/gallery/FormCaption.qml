import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "FormCaption: wraps within its width"

    GallerySample {
        label: "300 wide"
        stretch: true
        sampleWidth: 300

        FormCaption {
            text: "When you uninstall an app, also remove its settings, caches and other data."
        }
    }
}
