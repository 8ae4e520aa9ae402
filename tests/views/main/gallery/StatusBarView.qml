import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "StatusBarView"

    GallerySample {
        label: "only the tap"
        stretch: true
        sampleWidth: 900
        StatusBarView { Layout.fillWidth: true; infoLine: "tap homebrew/cask" }
    }

    GallerySample {
        label: "everything known, one cask downloading"
        stretch: true
        sampleWidth: 900
        StatusBarView {
            Layout.fillWidth: true
            infoLine: "brew 4.5.0 · tap homebrew/cask · 7,600 casks · v2026.12.01"
            hasOperation: true
            operationText: "Downloading Alpha · 12.3 / 50 MB"
        }
    }

    GallerySample {
        label: "the settings cannot be saved"
        stretch: true
        sampleWidth: 900
        StatusBarView {
            Layout.fillWidth: true
            infoLine: "brew 4.5.0 · tap homebrew/cask · 7,600 casks · v2026.12.01"
            notice: "Tarnova couldn't save your settings: the disk is full. Tarnova keeps your changes until it quits, and saves them once there is room."
        }
    }

    GallerySample {
        label: "too narrow: the information line gives way"
        stretch: true
        sampleWidth: 520
        StatusBarView {
            Layout.fillWidth: true
            infoLine: "brew 4.5.0 · tap homebrew/cask · 7,600 casks · v2026.12.01"
            hasOperation: true
            operationText: "3 operations in progress · 2 downloading · 1 installing"
        }
    }
}
