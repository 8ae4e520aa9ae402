import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "BrewfileDoneMark: at 14, 16 and 20 points"

    GallerySample {
        label: "14, 16, 20"

        BrewfileDoneMark {
            size: 14
        }

        BrewfileDoneMark {
            size: 16
        }

        BrewfileDoneMark {
            size: 20
        }
    }
}
