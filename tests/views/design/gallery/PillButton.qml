import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "PillButton: the colour triples in use"

    GallerySample {
        label: "accent, neutral, sage, amber, disabled"
        sampleWidth: 520

        PillButton {
            objectName: "exportButton"
            title: "Export Brewfile…"
            backgroundColor: Colors.accentFill
            borderColor: Colors.accentStroke
            foregroundColor: Colors.accentText
        }

        PillButton {
            title: "Import"
        }

        PillButton {
            title: "Restore"
            backgroundColor: Colors.sageFill
            borderColor: Colors.sageStroke
            foregroundColor: Colors.sageText
        }

        PillButton {
            title: "Ignore"
            backgroundColor: Colors.amberFill
            borderColor: Colors.amberStroke
            foregroundColor: Colors.amberText
        }

        PillButton {
            title: "Done"
            enabled: false
        }
    }
}
