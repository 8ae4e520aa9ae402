pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskOperationCapsule: every case, compact and full width"

    OperationFixture {
        id: fixture
    }

    Repeater {
        model: fixture.cases

        GallerySample {
            id: sample
            required property string modelData
            readonly property CaskOperationWatcher watcher: fixture.watcher(sample.modelData)
            label: sample.modelData
            stretch: true
        sampleWidth: 560

            CaskOperationCapsule {
                operation: sample.watcher
            }

            CaskOperationCapsule {
                operation: sample.watcher
                fullWidth: true
            }
        }
    }
}
