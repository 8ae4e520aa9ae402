pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ActionCapsuleLabel: every style, compact and full width"

    Repeater {
        model: [ActionStyle.Install, ActionStyle.Adopt, ActionStyle.Update, ActionStyle.Open,
                ActionStyle.Installed, ActionStyle.Cleanup]

        GallerySample {
            id: sample
            required property int modelData
            label: ["install", "adopt", "update", "open", "installed", "cleanup"][sample.modelData]
            stretch: true
        sampleWidth: 360

            ActionCapsuleLabel {
                actionStyle: sample.modelData
            }

            ActionCapsuleLabel {
                actionStyle: sample.modelData
                fullWidth: true
            }
        }
    }
}
