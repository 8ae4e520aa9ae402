import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "StatusPill"

    GallerySample {
        label: "done, nothing to do"

        StatusPill {
            title: "Cleaned"
        }

        StatusPill {
            title: "Up to date"
        }
    }
}
