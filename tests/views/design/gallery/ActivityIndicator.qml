import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ActivityIndicator"

    GallerySample {
        label: "small (16) and mini (10)"

        ActivityIndicator {
        }

        ActivityIndicator {
            size: 10
            color: Colors.inkFaint
        }
    }
}
