import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    title: "DisabledUninstallControl: the faded glyph, and its bubble while the pointer rests on it"
    implicitHeight: 260

    GallerySample {
        label: "resting"

        DisabledUninstallControl {
            message: "Adopt this app first so Tarnova can manage/uninstall it."
        }
    }

    GallerySample {
        label: "hovered"

        Item {
            implicitWidth: 260
            implicitHeight: 90

            DisabledUninstallControl {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                message: "This app came from the App Store. Uninstall it from the App Store or by moving it to the Trash."
                showsMessage: true
            }
        }
    }
}
