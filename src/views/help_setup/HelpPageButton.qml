import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// A button at the foot of a help page: filled with the window's terracotta
// tint when prominent, outlined in the accent when bordered, else neutral.
PillButton {
    id: root

    property int buttonStyle: HelpWindowModel.Standard

    backgroundColor: buttonStyle === HelpWindowModel.Prominent ? Colors.fixedTerracotta
                   : buttonStyle === HelpWindowModel.Bordered ? Colors.accentFill : Colors.whiteOverlay50
    borderColor: buttonStyle === HelpWindowModel.Prominent ? Colors.fixedTerracottaDeep
               : buttonStyle === HelpWindowModel.Bordered ? Colors.accentStroke : Colors.whiteOverlay90
    foregroundColor: buttonStyle === HelpWindowModel.Prominent ? Colors.fixedCream
                   : buttonStyle === HelpWindowModel.Bordered ? Colors.accentText : Colors.inkSoft
    Accessible.role: Accessible.Button
    Accessible.name: title
}
