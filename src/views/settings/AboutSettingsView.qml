import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The About pane: the application's mark, name and version, a credit line
// and the source repository, and at the bottom where to report a bug.
Item {
    id: root

    required property AboutSettingsModel model

    implicitWidth: 650
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        spacing: 8

        AppIconTile {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: Localized.text("Tarnova")
            textFormat: Text.PlainText
            font: Fonts.baloo28Heavy
            color: Colors.ink
            Accessible.role: Accessible.Heading
            Accessible.name: Localized.text("Tarnova")
        }

        TextEdit {
            objectName: "versionText"
            Layout.alignment: Qt.AlignHCenter
            text: root.model.versionText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: Fonts.nunito12_5Semibold
            color: Colors.inkMuted
            selectionColor: Colors.accentFill
            selectedTextColor: Colors.ink
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: Localized.text("settings.about.credit")
            textFormat: Text.PlainText
            font: Fonts.nunito12_5Semibold
            color: Colors.ink
        }

        LinkText {
            objectName: "repositoryLink"
            Layout.alignment: Qt.AlignHCenter
            text: root.model.repositoryAddress
            onActivated: root.model.openRepository()
        }

        Item {
            Layout.fillHeight: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            spacing: 8

            Text {
                text: Localized.text("Support")
                textFormat: Text.PlainText
                font: Fonts.nunito13Heavy
                color: Colors.ink
                Accessible.role: Accessible.Heading
                Accessible.name: Localized.text("Support")
            }

            GlassPanelModifier {
                Layout.fillWidth: true
                implicitHeight: supportRow.implicitHeight + 24
                radius: 12
                surface: Colors.cardSurface

                RowLayout {
                    id: supportRow
                    x: 14
                    y: 12
                    width: parent.width - 28
                    spacing: 12

                    SymbolIcon {
                        name: "ladybug"
                        color: Colors.inkSoft
                        pointSize: 15
                        Accessible.ignored: true
                    }

                    Text {
                        Layout.fillWidth: true
                        text: Localized.text("Submit a bug or feature request")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Fonts.nunito13Semibold
                        color: Colors.ink
                    }

                    PillButton {
                        objectName: "reportIssue"
                        title: Localized.text("View")
                        // Read out, named for what it views rather than just "View".
                        Accessible.name: Localized.text("Submit a bug or feature request")
                        Accessible.role: Accessible.Link
                        onClicked: root.model.openIssueReport()
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Localized.text("settings.about.footnote")
            textFormat: Text.PlainText
            font: Fonts.nunito11Semibold
            color: Colors.inkFaint
        }
    }
}
