import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "HelpSection: one paragraph, two paragraphs"

    GallerySample {
        label: "one paragraph"
        stretch: true
        sampleWidth: 520

        HelpSection {
            title: "Greedy Updates"
            icon: "checkmark.circle"
            paragraphs: ["Some apps update themselves, so Homebrew normally leaves them alone. Turn on Greedy Updates to have Homebrew update those apps too."]
            Layout.fillWidth: true
        }
    }

    GallerySample {
        label: "the status line and the install hint"
        stretch: true
        sampleWidth: 520

        HelpSection {
            title: "Current Status"
            icon: "xmark.circle"
            paragraphs: ["Homebrew was not found on this computer.", "Tarnova runs Homebrew to install and update apps. Install Homebrew by following the instructions on its web site, then come back to Tarnova."]
            Layout.fillWidth: true
        }
    }
}
