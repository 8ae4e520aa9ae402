import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup

// One entry of the import sheet's list: a checkbox for a new entry, the done
// mark for one already on this machine, nothing for one that cannot be
// imported; its icon, name and version (or why it is not imported).
Item {
    id: root

    required property CaskViewServices services
    // One of BrewfileImportRows.Kind's entry kinds.
    property int kind: BrewfileImportRows.NewEntry
    property string token
    property string name
    // "v1.2", or the reason an entry is not imported; may be empty.
    property string detail
    property var cask
    property string tileLetter
    property bool isSelected: false
    readonly property bool isNew: kind === BrewfileImportRows.NewEntry
    readonly property bool isUnimportable: kind === BrewfileImportRows.UnimportableEntry

    signal toggled(bool selected)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 14
    // Already here: dimmed. Not importable: the reason stays readable.
    opacity: kind === BrewfileImportRows.SkippedEntry ? 0.55 : 1

    RowHairline {}

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            implicitWidth: 16
            implicitHeight: 16

            SheetCheckBox {
                objectName: "entryCheckBox"
                anchors.centerIn: parent
                visible: root.isNew
                label: root.name
                showsLabel: false
                checked: root.isSelected
                onToggled: root.toggled(checked)
            }

            BrewfileDoneMark {
                anchors.centerIn: parent
                visible: root.kind === BrewfileImportRows.SkippedEntry
                size: 14
            }

            SymbolIcon {
                anchors.centerIn: parent
                visible: root.isUnimportable
                name: "xmark.circle.fill"
                pointSize: 14
                bold: true
                color: Colors.amberText
            }
        }

        BrewfileEntryIcon {
            services: root.services
            cask: root.cask
            tileLetter: root.tileLetter
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "entryName"
                Layout.fillWidth: true
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Fonts.nunito13Heavy
                color: root.isUnimportable ? Colors.inkMuted : Colors.ink
            }

            Text {
                objectName: "entryReason"
                Layout.fillWidth: true
                visible: root.isUnimportable && root.detail !== ""
                text: root.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Fonts.nunito11Semibold
                color: Colors.amberText
            }
        }

        Text {
            objectName: "entryVersion"
            Layout.leftMargin: 10
            visible: !root.isUnimportable && root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            font: Fonts.mono10_5
            color: Colors.inkFainter
        }
    }
}
