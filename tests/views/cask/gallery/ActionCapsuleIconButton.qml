import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ActionCapsuleIconButton"

    GallerySample {
        label: "open and update beside each other, in a row"
        stretch: true
        sampleWidth: 120

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Open
        }

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Update
        }
    }

    GallerySample {
        label: "every style, alone"
        stretch: true
        sampleWidth: 340

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Install
        }

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Adopt
        }

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Installed
        }

        ActionCapsuleIconButton {
            actionStyle: ActionStyle.Cleanup
            enabled: false
        }
    }
}
