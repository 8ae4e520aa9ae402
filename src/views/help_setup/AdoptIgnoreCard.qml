pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The adopt-ignore card of the shelf page: the apps the user chose not to
// adopt, newest first, each with its Restore button, and the button that
// opens the picker.
GlassPanelModifier {
    id: root

    required property AdoptIgnoreModel ignoreList

    signal addRequested()

    radius: 18
    surface: Colors.cardSurface
    shadow: Colors.shadow
    implicitWidth: column.implicitWidth + column.anchors.leftMargin + column.anchors.rightMargin
    implicitHeight: column.implicitHeight + column.anchors.topMargin + column.anchors.bottomMargin

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.leftMargin: 20
        anchors.bottomMargin: 8
        anchors.rightMargin: 20
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: Localized.text("shelfSetup.ignore.title")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Fonts.baloo16Heavy
                color: Colors.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            PillButton {
                id: addButton
                objectName: "addIgnoredButton"
                Layout.leftMargin: 10
                title: Localized.text("shelfSetup.ignore.addButton")
                onClicked: root.addRequested()
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 8
            text: Localized.text("shelfSetup.ignore.description")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito11Semibold
            color: Colors.inkFaint
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ColumnLayout {
            id: ignoredRows
            Layout.fillWidth: true
            spacing: 0

            // A restored app leaves the list: the focus goes to the Restore
            // button now in its place (or the one before it), or to Add App
            // once none is left, not to the page around.
            FocusKeeper {
                group: ignoredRows
                fallback: addButton
            }

            Repeater {
                model: root.ignoreList.ignoredApps

                IgnoredAppRow {
                    required property var modelData
                    required property int index
                    objectName: "ignoredApp" + index
                    Layout.fillWidth: true
                    name: modelData.name
                    token: modelData.token
                    ignoredWhen: root.ignoreList.ignoredWhen[modelData.token] ?? ""
                    buttonAccessibleName: modelData.buttonAccessibleName
                    onRestoreRequested: root.ignoreList.restore(modelData.token)
                }
            }
        }

        Item {
            objectName: "ignoredEmpty"
            visible: root.ignoreList.ignoredApps.length === 0
            Layout.fillWidth: true
            implicitHeight: emptyText.implicitHeight + 28

            RowHairline {}

            Text {
                id: emptyText
                y: 14
                width: parent.width
                text: Localized.text("shelfSetup.ignore.empty")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: Colors.inkFaint
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
