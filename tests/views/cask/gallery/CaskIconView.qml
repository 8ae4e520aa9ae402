pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskIconView: an image, a command-line tile, the generic symbol; 38, 40 and 64 points"

    CaskViewsFixture {
        id: fixture
    }

    Repeater {
        model: [38, 40, 64]

        GallerySample {
            id: sample
            required property int modelData
            label: "size " + sample.modelData

            Repeater {
                model: ["notInstalled", "commandLine", "zombie"]

                CaskIconView {
                    required property string modelData
                    services: fixture.services
                    cask: fixture.cask(modelData)
                    size: sample.modelData
                }
            }
        }
    }
}
