import QtQuick
import Tarnova.Views.Design

// What the detail column shows while the first catalogue loads.
Column {
    id: root

    spacing: 8

    ActivityIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        size: 16
        color: Colors.inkMuted
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: Localized.text("Loading casks…")
        textFormat: Text.PlainText
        font: Fonts.nunito13SemiboldAlt
        color: Colors.inkMuted
    }
}
