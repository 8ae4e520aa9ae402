import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design

// The explanation under a control, in the secondary style.
Text {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font: Fonts.nunito11_5Semibold
    color: Colors.inkMuted
}
