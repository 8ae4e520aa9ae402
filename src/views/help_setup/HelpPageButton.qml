import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// A button at the foot of a help page: filled with the accent as a default
// button is when prominent, outlined in the accent when bordered, else neutral.
PillButton {
    id: root

    property int buttonStyle: HelpWindowModel.Standard

    backgroundColor: buttonStyle === HelpWindowModel.Prominent ? Colors.accentFilled
                   : buttonStyle === HelpWindowModel.Bordered ? Colors.accentFill : Colors.whiteOverlay50
    borderColor: buttonStyle === HelpWindowModel.Prominent ? Colors.accentFilled
               : buttonStyle === HelpWindowModel.Bordered ? Colors.accentStroke : Colors.whiteOverlay90
    foregroundColor: buttonStyle === HelpWindowModel.Prominent ? Colors.surfaceSolid
                   : buttonStyle === HelpWindowModel.Bordered ? Colors.accentText : Colors.inkSoft
    Accessible.role: Accessible.Button
    Accessible.name: title
}
