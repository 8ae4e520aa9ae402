import QtQuick
import Tarnova.Views.Design

// A status as a symbol and a short text in one colour.
Row {
    id: root

    property string symbol
    property string text
    property color tone: Colors.inkMuted

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        color: root.tone
        pointSize: 13
        Accessible.ignored: true
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        font: Fonts.nunito13Semibold
        color: root.tone
    }
}
