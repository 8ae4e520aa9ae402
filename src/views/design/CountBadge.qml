import QtQuick
import Tarnova.Views.Design

// A count in the monospaced catalogue font; the caller places it.
Text {
    id: root

    property int count: 0
    property real textScale: Appearance.catalogTextScale

    text: Localized.format("%lld", [root.count])
    textFormat: Text.PlainText
    font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Bold, root.textScale)
    color: Colors.badgeText
}
