import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "ErrorState"

    GallerySample {
        label: "a failed catalogue"
        ErrorState {
            width: 420
            message: "The Homebrew API at formulae.brew.sh answered with status 503."
        }
    }
}
