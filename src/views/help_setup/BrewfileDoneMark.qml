import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The filled check of what is already done, in sage.
SymbolIcon {
    property real size: 16

    name: "checkmark.circle.fill"
    pointSize: size
    bold: true
    color: Colors.sageText
}
