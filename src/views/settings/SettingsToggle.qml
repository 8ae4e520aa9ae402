import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design

// A switch with its label at the leading edge, taking the row's width.
T.Switch {
    id: root

    Layout.fillWidth: true
    spacing: 12
    rightPadding: implicitIndicatorWidth + spacing
    implicitWidth: leftPadding + implicitContentWidth + rightPadding
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight)
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    // Named by its label whether or not a screen reader was running when it was made.
    Accessible.name: text

    indicator: Rectangle {
        x: root.width - width
        y: (root.height - height) / 2
        implicitWidth: 34
        implicitHeight: 20
        radius: height / 2
        // The faintest text colour, thinned, so that the cream knob stands out on it.
        color: root.checked ? Colors.accent
                            : Qt.rgba(Colors.inkFainter.r, Colors.inkFainter.g, Colors.inkFainter.b, 0.45)

        Rectangle {
            x: root.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: width / 2
            color: Colors.fixedCream

            Behavior on x {
                enabled: !Appearance.reduceMotion
                NumberAnimation {
                    duration: 120
                }
            }
        }
    }

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font: Fonts.nunito13Semibold
        color: Colors.ink
    }
}
