pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The Appearance pane: the theme, chosen from three preview cards, and the
// text size of the catalogue views, in three steps.
SettingsForm {
    id: root

    required property AppearanceSettingsModel model

    FormSection {
        title: Localized.text("App Theme")

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 16

            Item {
                Layout.fillWidth: true
            }

            Repeater {
                model: root.model.themes

                ThemeCard {
                    required property int index
                    required property var modelData
                    objectName: "theme" + modelData.theme
                    theme: modelData.theme
                    title: modelData.title
                    accessibleName: modelData.accessibleName
                    selected: root.model.selectedThemeIndex === index
                    onClicked: root.model.chooseTheme(index)
                }
            }

            Item {
                Layout.fillWidth: true
            }
        }
    }

    FormSection {
        title: Localized.text("Text Size")

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            Text {
                Layout.alignment: Qt.AlignTop
                topPadding: 2
                text: Localized.text("Text size")
                textFormat: Text.PlainText
                font: Fonts.nunito13Semibold
                color: Colors.ink
            }

            Item {
                Layout.fillWidth: true
            }

            TextSizeSlider {
                Layout.preferredWidth: 320
                Layout.maximumWidth: 320
                position: root.model.textSizePosition
                labels: root.model.textSizeLabels
                accessibleValue: root.model.textSizeAccessibleValue
                onMoved: value => root.model.moveTextSizeSlider(value)
            }
        }

        FormCaption {
            font: Fonts.nunito11Semibold
            text: Localized.text("Adjust text in app cards, lists, the sidebar, and the status bar.")
        }
    }
}
