import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Design

// One row of a CaskActionsModel in the actions' row: the control its form
// asks for, made only while the slot is present, with the control's help.
// The embedding view gives the control's component; the control reads its
// slot as its parent.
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

    // A disabled control gets no hover of its own, so its help follows the
    // pointer over the slot.
    HoverHandler {
        id: slotHover
        enabled: slot.form !== CaskActionsModel.DisabledUninstall
    }

    OnDemandHelpTip {
        text: slot.help
        shown: slotHover.hovered
    }
}
