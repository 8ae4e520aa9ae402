import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileRow: resting, with a saved note, with casks left out, with a failure note, narrow"

    GallerySample {
        label: "no note"
        stretch: true
        sampleWidth: 600

        BrewfileRow {
            Layout.fillWidth: true
            title: "Import"
            description: "Install the casks listed in a Brewfile, such as one exported from another computer."
            buttonTitle: "Import…"
        }
    }

    GallerySample {
        label: "saved"
        stretch: true
        sampleWidth: 600

        BrewfileRow {
            Layout.fillWidth: true
            title: "Export"
            description: "Save all 7 apps on this computer, however they were installed, to a Brewfile you can keep or use on another computer."
            note: "Saved 7 casks to ~/Brewfile."
            buttonTitle: "Export…"
            buttonBackground: Colors.accentFill
            buttonBorder: Colors.accentStroke
            buttonForeground: Colors.accentText
        }
    }

    GallerySample {
        label: "saved, with casks left out"
        stretch: true
        sampleWidth: 600

        BrewfileRow {
            Layout.fillWidth: true
            title: "Export"
            description: "Save all 9 apps on this computer, however they were installed, to a Brewfile you can keep or use on another computer."
            note: "Saved 7 casks to ~/Brewfile."
            warning: "2 casks weren't exported because their names aren't valid cask names: “evil\uFFFDsystem”, “”."
            buttonTitle: "Export…"
            buttonBackground: Colors.accentFill
            buttonBorder: Colors.accentStroke
            buttonForeground: Colors.accentText
        }
    }

    GallerySample {
        label: "failed, in a narrow card"
        stretch: true
        sampleWidth: 340

        BrewfileRow {
            Layout.fillWidth: true
            title: "Import"
            description: "Install the casks listed in a Brewfile, such as one exported from another computer."
            note: "This Brewfile lists no casks."
            noteIsFailure: true
            buttonTitle: "Import…"
        }
    }
}
