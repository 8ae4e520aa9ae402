import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "HelpPageButton: prominent, standard, bordered"

    GallerySample {
        label: "the three styles"

        HelpPageButton {
            title: "Open brew.sh"
            buttonStyle: HelpWindowModel.Prominent
        }

        HelpPageButton {
            title: "Open Homebrew Settings"
            buttonStyle: HelpWindowModel.Standard
        }

        HelpPageButton {
            title: "Report an Issue"
            buttonStyle: HelpWindowModel.Bordered
        }
    }
}
