pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// One help page: a large title over its subtitle, the sections, then the
// buttons in a row, each part 24 below the one before.
ColumnLayout {
    id: root

    property string title
    property string subtitle
    // Each: "title", "icon", "paragraphs".
    property var sections: []
    // Each: "label", "style", "action".
    property var buttons: []

    signal actionTriggered(int action)

    spacing: 24

    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true

        Text {
            objectName: "pageTitle"
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.baloo28Heavy
            color: Colors.ink
            Layout.fillWidth: true
        }

        Text {
            objectName: "pageSubtitle"
            text: root.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.1
            font: Fonts.catalogFont(Fonts.nunito, 15, Font.DemiBold, 1)
            color: Colors.inkMuted
            Layout.fillWidth: true
        }
    }

    Repeater {
        model: root.sections

        HelpSection {
            required property var modelData
            title: modelData.title
            icon: modelData.icon
            paragraphs: modelData.paragraphs
            Layout.fillWidth: true
        }
    }

    Flow {
        objectName: "pageButtons"
        visible: root.buttons.length > 0
        spacing: 8
        Layout.fillWidth: true

        Repeater {
            model: root.buttons

            HelpPageButton {
                required property var modelData
                title: modelData.label
                buttonStyle: modelData.style
                onClicked: root.actionTriggered(modelData.action)
            }
        }
    }
}
