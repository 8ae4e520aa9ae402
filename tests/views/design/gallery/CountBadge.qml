import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "CountBadge"

    GallerySample {
        label: "0, 7, 1234, -3"

        CountBadge {
            count: 0
        }

        CountBadge {
            count: 7
        }

        CountBadge {
            count: 1234
        }

        CountBadge {
            count: -3
        }
    }
}
