import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "LoadingState"

    GallerySample {
        label: "the first load"
        LoadingState {}
    }
}
