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

            Loader {
                id: slot

                required property int index
                required property int form
                required property int actionStyle
                required property bool fullWidth
                required property bool isEnabled
                required property string help
                required property string name
                required property bool present
                // What the control does and to which cask, for screen readers.
                required property string accessibleName

                // An unused slot takes no room.
                visible: slot.present
                active: slot.present
                // Icon buttons share the width offered, as spacers do.
                Layout.fillWidth: slot.fullWidth || slot.form === CaskActionsModel.Spacer
                                  || slot.form === CaskActionsModel.IconButton
                Layout.minimumWidth: slot.form === CaskActionsModel.IconButton ? 44 : -1
                Layout.alignment: Qt.AlignVCenter
                sourceComponent: {
                    switch (slot.form) {
                    case CaskActionsModel.Button: return button;
                    case CaskActionsModel.IconButton: return iconButton;
                    case CaskActionsModel.Label: return label;
                    case CaskActionsModel.UninstallGlyph: return glyph;
                    case CaskActionsModel.DisabledUninstall: return disabledUninstall;
                    default: return spacer;
                    }
                }

                // A disabled control gets no hover of its own, so its help
                // follows the pointer over the slot.
                HoverHandler {
                    id: slotHover
                    enabled: slot.form !== CaskActionsModel.DisabledUninstall
                }

                OnDemandHelpTip {
                    text: slot.help
                    shown: slotHover.hovered
                }

                // The components read the slot they are loaded into. Qt 6.4 cannot
                // load a bound component inside a delegate, so these stay unbound.
                // qmllint disable unqualified
                Component {
                    id: button

                    ActionCapsuleButton {
                        objectName: slot.name
                        actionStyle: slot.actionStyle
                        fullWidth: slot.fullWidth
                        enabled: slot.isEnabled
                        Accessible.name: slot.accessibleName
                        onClicked: actions.trigger(slot.index)
                    }
                }

                Component {
                    id: iconButton

                    ActionCapsuleIconButton {
                        objectName: slot.name
                        actionStyle: slot.actionStyle
                        enabled: slot.isEnabled
                        Accessible.name: slot.accessibleName
                        onClicked: actions.trigger(slot.index)
                    }
                }

                Component {
                    id: label

                    ActionCapsuleLabel {
                        objectName: slot.name
                        actionStyle: slot.actionStyle
                        fullWidth: slot.fullWidth
                        Accessible.role: Accessible.StaticText
                        Accessible.name: slot.accessibleName
                    }
                }

                Component {
                    id: glyph

                    CircleGlyphButton {
                        objectName: slot.name
                        enabled: slot.isEnabled
                        Accessible.name: slot.accessibleName
                        onClicked: actions.trigger(slot.index)
                    }
                }

                Component {
                    id: disabledUninstall

                    DisabledUninstallControl {
                        objectName: slot.name
                        message: slot.help
                        Accessible.name: slot.accessibleName
                    }
                }

                Component {
                    id: spacer

                    Item {
                        objectName: slot.name
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
