import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ActionCapsuleButton"

    GallerySample {
        label: "install, compact; update, full width"
        stretch: true
        sampleWidth: 360

        ActionCapsuleButton {
            objectName: "compactInstall"
            actionStyle: ActionStyle.Install
        }

        ActionCapsuleButton {
            objectName: "fullWidthUpdate"
            actionStyle: ActionStyle.Update
            fullWidth: true
        }
    }

    GallerySample {
        label: "disabled: adopt, clean up"
        stretch: true
        sampleWidth: 360

        ActionCapsuleButton {
            actionStyle: ActionStyle.Adopt
            enabled: false
        }

        ActionCapsuleButton {
            actionStyle: ActionStyle.Cleanup
            fullWidth: true
            enabled: false
        }
    }

    GallerySample {
        label: "narrow full width: the title shortens"
        stretch: true
        sampleWidth: 70

        ActionCapsuleButton {
            actionStyle: ActionStyle.Cleanup
            fullWidth: true
        }
    }
}
