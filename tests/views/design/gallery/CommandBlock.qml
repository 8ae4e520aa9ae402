import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "CommandBlock: the command and its copy button, before and after a copy"

    GallerySample {
        label: "uninstall"

        CommandBlock {
            command: "brew uninstall --cask firefox"
        }
    }

    GallerySample {
        label: "a left-over, with zap on; just copied"

        CommandBlock {
            command: "brew uninstall --cask vlc --force --zap"
            copied: true
        }
    }
}
