import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "ErrorState"

    GallerySample {
        label: "a failed catalogue"
        ErrorState {
            width: 420
            headline: "Tarnova couldn't load the cask catalogue. Try again in a moment."
            message: "The Homebrew API at formulae.brew.sh answered with status 503."
        }
    }

    GallerySample {
        label: "offline"
        ErrorState {
            width: 420
            headline: "Tarnova couldn't reach the cask catalogue: its server wasn't found. Check that this computer is connected to the network, then try again."
            message: "Host formulae.brew.sh not found"
        }
    }
}
