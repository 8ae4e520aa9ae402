import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    title: "CaskActionSlot: a present slot holding its control, a spacer, and an absent slot"

    // A control reads the slot it is loaded into, as the actions view's do.
    Component {
        id: slotLabel

        ActionCapsuleLabel {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
            actionStyle: control.slot.actionStyle
            fullWidth: control.slot.fullWidth
        }
    }

    GallerySample {
        label: "label, spacer, absent"
        stretch: true
        sampleWidth: 360

        CaskActionSlot {
            index: 0
            form: CaskActionsModel.Label
            actionStyle: ActionStyle.Installed
            fullWidth: false
            isEnabled: true
            help: "Installed with Homebrew"
            name: "action.installed"
            present: true
            accessibleName: "Installed: Firefox"
            sourceComponent: slotLabel
        }

        CaskActionSlot {
            index: 1
            form: CaskActionsModel.Spacer
            actionStyle: ActionStyle.Installed
            fullWidth: false
            isEnabled: true
            help: ""
            name: "action.spacer"
            present: true
            accessibleName: ""
            sourceComponent: Item {}
        }

        CaskActionSlot {
            index: 2
            form: CaskActionsModel.Label
            actionStyle: ActionStyle.Open
            fullWidth: false
            isEnabled: true
            help: ""
            name: "action.open"
            present: false
            accessibleName: "Open: Firefox"
            sourceComponent: slotLabel
        }
    }
}
