import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "StatusLabel: positive, negative, unknown"

    GallerySample {
        label: "sage, accent, muted"

        StatusLabel {
            symbol: "checkmark.circle.fill"
            text: "Granted"
            tone: Colors.sageText
        }

        StatusLabel {
            symbol: "xmark.circle.fill"
            text: "Currently selected brew path is invalid"
            tone: Colors.accentText
        }

        StatusLabel {
            symbol: "questionmark.circle"
            text: "Unknown"
        }
    }
}
