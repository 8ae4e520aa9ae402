import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The actions of one cask: the operation capsule while an operation is
// queued or running, else the controls its model chose. Every control calls
// into C++; the uninstall glyph asks the embedding view to confirm.
Item {
    id: root

    required property CaskViewServices services
    // A cask and, when the embedding view has it, its local state; or the
    // presenter whose cask and local state to act on.
    property var cask
    property var localState
    property CaskItemModel item: null
    property bool fullWidth: false
    property bool hasUninstallCallback: false
    property bool showsUninstallControl: false
    property bool usesIconOnlyOpenAndUpdate: false
    property bool isAdoptPage: false
    // The operation capsule shows in place of the controls.
    readonly property bool showsCapsule: actions.showsCapsule

    signal uninstallRequested()

    implicitWidth: actions.showsCapsule ? capsule.implicitWidth : controls.implicitWidth
    implicitHeight: 28
    Layout.fillWidth: fullWidth
    // Said when the actions hold the keyboard focus themselves, having none to offer.
    Accessible.role: Accessible.Grouping
    Accessible.name: root.item ? root.item.displayName : ""

    // A pressed control gives way to the capsule, or to the next step's
    // controls: the focus stays on the cask, on its progress while one shows.
    FocusKeeper {
        group: root
        holder: capsule.item as Item
    }

    CaskActionsModel {
        id: actions
        services: root.services
        item: root.item
        cask: root.cask
        localState: root.localState
        fullWidth: root.fullWidth
        hasUninstallCallback: root.hasUninstallCallback
        showsUninstallControl: root.showsUninstallControl
        usesIconOnlyOpenAndUpdate: root.usesIconOnlyOpenAndUpdate
        isAdoptPage: root.isAdoptPage
        onUninstallRequested: root.uninstallRequested()
    }

    // Made while an operation shows: most casks never have one, and a grid
    // of cards would otherwise build a capsule for every card.
    Loader {
        id: capsule
        active: actions.showsCapsule
        visible: active
        width: root.fullWidth ? root.width : implicitWidth
        anchors.verticalCenter: parent.verticalCenter

        // A loader of this Qt cannot make a bound component, so the capsule reaches the view by id.
        // qmllint disable unqualified
        sourceComponent: CaskOperationCapsule {
            objectName: "operationCapsule"
            operation: actions.operation
            fullWidth: root.fullWidth
            cancelAccessibleName: actions.cancelAccessibleName
        }
        // qmllint enable unqualified
    }

    RowLayout {
        id: controls
        visible: !actions.showsCapsule
        width: root.fullWidth ? root.width : implicitWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Repeater {
            model: actions

            // The delegate is not bound, so it reaches the view by id.
            CaskActionSlot {
                id: slot
                sourceComponent: root.controlFor(slot.form) // qmllint disable unqualified
            }
        }
    }

    function controlFor(form: int): Component {
        switch (form) {
        case CaskActionsModel.Button: return button;
        case CaskActionsModel.IconButton: return iconButton;
        case CaskActionsModel.Label: return label;
        case CaskActionsModel.UninstallGlyph: return glyph;
        case CaskActionsModel.DisabledUninstall: return disabledUninstall;
        default: return spacer;
        }
    }

    // One set of components for every slot, not one per slot: a grid of
    // cards makes four slots a card. Each control reads the slot it is
    // loaded into, its parent from before its bindings first run. A loader
    // of this Qt cannot make a bound component, so they reach the model by id.
    // qmllint disable unqualified
    Component {
        id: button

        ActionCapsuleButton {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
            actionStyle: control.slot.actionStyle
            fullWidth: control.slot.fullWidth
            enabled: control.slot.isEnabled
            Accessible.name: control.slot.accessibleName
            onClicked: actions.trigger(control.slot.index)
        }
    }

    Component {
        id: iconButton

        ActionCapsuleIconButton {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
            actionStyle: control.slot.actionStyle
            enabled: control.slot.isEnabled
            Accessible.name: control.slot.accessibleName
            onClicked: actions.trigger(control.slot.index)
        }
    }

    Component {
        id: label

        ActionCapsuleLabel {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
            actionStyle: control.slot.actionStyle
            fullWidth: control.slot.fullWidth
            Accessible.role: Accessible.StaticText
            Accessible.name: control.slot.accessibleName
        }
    }

    Component {
        id: glyph

        CircleGlyphButton {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
            enabled: control.slot.isEnabled
            Accessible.name: control.slot.accessibleName
            onClicked: actions.trigger(control.slot.index)
        }
    }

    Component {
        id: disabledUninstall

        DisabledUninstallControl {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
            message: control.slot.help
            Accessible.name: control.slot.accessibleName
        }
    }

    Component {
        id: spacer

        Item {
            id: control
            readonly property CaskActionSlot slot: control.parent as CaskActionSlot
            objectName: control.slot.name
        }
    }
    // qmllint enable unqualified
}
