import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "WorkingPill beside a PillButton of the same title"

    GallerySample {
        label: "equally high"

        WorkingPill {
            title: "Cleaning…"
        }

        PillButton {
            title: "Cleaning…"
        }
    }
}
