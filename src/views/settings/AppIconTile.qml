import QtQuick
import Tarnova.Views.Design

// The application's mark for the About pane: a terracotta tile with the
// package symbol.
Rectangle {
    implicitWidth: 72
    implicitHeight: 72
    radius: 16
    gradient: Gradient {
        GradientStop { position: 0; color: Colors.fixedTerracotta }
        GradientStop { position: 1; color: Colors.fixedTerracottaDeep }
    }
    border.width: 1
    border.color: Colors.whiteOverlay75
    Accessible.ignored: true

    SymbolIcon {
        anchors.centerIn: parent
        name: "shippingbox.fill"
        color: Colors.fixedCream
        pointSize: 34
    }
}
