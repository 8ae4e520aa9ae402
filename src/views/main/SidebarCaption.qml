import QtQuick
import Tarnova.Views.Design

// A section caption of the sidebar, in widely spaced small capitals.
Text {
    id: root

    property real textScale: Appearance.catalogTextScale

    topPadding: 16
    bottomPadding: 5
    leftPadding: 10
    rightPadding: 10
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    font.family: Fonts.nunito
    font.pointSize: Fonts.catalogFont(Fonts.nunito, 10, Font.ExtraBold, textScale).pointSize
    font.weight: Font.ExtraBold
    font.letterSpacing: 2
    color: Colors.inkFaint
}
