import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SheetButtonRow: a sheet's answers, the main action at the right"

    GallerySample {
        label: "Cancel and a main action"
        sampleWidth: 400

        SheetButtonRow {
            width: 400

            PillButton {
                title: "Replace"
                backgroundColor: Colors.accentFill
                borderColor: Colors.accentStroke
                foregroundColor: Colors.accentText
            }

            PillButton {
                title: "Cancel"
            }
        }
    }
}
