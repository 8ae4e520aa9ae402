import QtQuick
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "DiskAllCleanMark: nothing to clean, in its 74-point column"

    GallerySample {
        label: "the mark"

        DiskAllCleanMark {}
    }
}
