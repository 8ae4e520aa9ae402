import QtQuick

// The preview of a theme: the window drawn light, dark, or, for the theme
// that follows the desktop, light on the left and dark on the right.
Item {
    id: root

    // "System", "Light" or "Dark".
    property string theme

    implicitWidth: 104
    implicitHeight: 67

    ThemeWindowSketch {
        anchors.fill: parent
        dark: root.theme === "Dark"
    }

    Item {
        visible: root.theme === "System"
        x: root.width / 2
        width: root.width / 2
        height: root.height
        clip: true

        ThemeWindowSketch {
            x: -root.width / 2
            width: root.width
            height: root.height
            dark: true
        }
    }
}
