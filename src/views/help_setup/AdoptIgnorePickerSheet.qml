pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// The picker of apps to ignore: every app adoptable now, each with its
// Ignore button; it stays open while the user ignores one after another.
// In a window too short for it, the list scrolls between title and Done.
Item {
    id: root

    required property AdoptIgnoreModel ignoreList
    required property CaskViewServices services

    signal doneRequested()

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 2 * column.y

    SheetSurface {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 2 * x
        height: root.height - 2 * y
        spacing: 8

        Text {
            Layout.fillWidth: true
            Layout.minimumHeight: implicitHeight
            text: Localized.text("shelfSetup.ignore.pickerTitle")
            textFormat: Text.PlainText
            font: Fonts.baloo16Heavy
            color: Colors.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        SheetBody {
            spacing: 8

            Text {
                Layout.fillWidth: true
                text: Localized.text("shelfSetup.ignore.pickerSubtitle")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: Colors.inkMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            ListView {
                id: pickerList
                objectName: "pickerList"
                visible: count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(300, contentHeight)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.ignoreList.adoptableApps
                T.ScrollBar.vertical: ThinScrollBar {
                    id: pickerScrollBar
                }

                // An ignored app leaves the list: the focus goes to the Ignore
                // button now in its place, or to Done once none is left.
                FocusKeeper {
                    group: pickerList
                    fallback: doneButton
                }

                delegate: AdoptIgnorePickerRow {
                    required property var modelData
                    required property int index
                    objectName: "pickerRow" + index
                    width: ListView.view.width - pickerScrollBar.reservedWidth
                    services: root.services
                    cask: modelData.cask
                    name: modelData.name
                    buttonAccessibleName: modelData.buttonAccessibleName
                    onIgnoreRequested: root.ignoreList.ignore(modelData.token)
                }
            }

            Item {
                objectName: "pickerEmpty"
                visible: root.ignoreList.adoptableApps.length === 0
                Layout.fillWidth: true
                implicitHeight: emptyText.implicitHeight + 20

                RowHairline {}

                Text {
                    id: emptyText
                    y: 10
                    width: parent.width
                    text: Localized.text("shelfSetup.ignore.pickerEmpty")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Fonts.nunito11Semibold
                    color: Colors.inkFaint
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        SheetButtonRow {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.minimumHeight: implicitHeight

            PillButton {
                id: doneButton
                objectName: "pickerDone"
                title: Localized.text("Done")
                SheetAnswer.isDefault: true
                SheetAnswer.declines: true
                onClicked: root.doneRequested()
            }
        }
    }
}
