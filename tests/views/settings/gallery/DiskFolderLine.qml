import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "DiskFolderLine: a folder with its open button; a long one shortened in the middle"

    GallerySample {
        label: "short, long"
        stretch: true
        sampleWidth: 420

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            DiskFolderLine {
                Layout.fillWidth: true
                path: "/home/ada/.cache/Homebrew"
                displayPath: "~/.cache/Homebrew"
            }

            DiskFolderLine {
                Layout.fillWidth: true
                path: "/home/linuxbrew/.linuxbrew/Caskroom/a-very-long-cask-name/with/many/folders/inside/it"
                displayPath: "/home/linuxbrew/.linuxbrew/Caskroom/a-very-long-cask-name/with/many/folders/inside/it"
            }
        }
    }
}
