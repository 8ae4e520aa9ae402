import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileReplaceQuestion: an export over a file already there"

    GallerySample {
        label: "a short name"

        BrewfileReplaceQuestion {
            question: "“Brewfile” already exists. Do you want to replace it?"
        }
    }

    GallerySample {
        label: "a long name wraps"

        BrewfileReplaceQuestion {
            question: "“Brewfile.work-laptop-2024-with-every-app-from-the-old-machine” already exists. Do you want to replace it?"
        }
    }
}
