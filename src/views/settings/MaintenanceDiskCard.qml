pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The disk usage card: what can be reclaimed and what everything takes, a
// bar of the categories and a row for each, the largest first. Until the
// first scan has finished a veil covers it and nothing in it can be used.
GlassPanelModifier {
    id: root

    required property MaintenanceViewModel model

    implicitWidth: 640
    implicitHeight: column.implicitHeight + 26
    // Said when the card holds the keyboard focus itself, its controls
    // disabled while it measures.
    Accessible.role: Accessible.Grouping
    Accessible.name: Localized.text("maintenance.disk.title")

    // A cleaned row goes to the end and is made anew, and the rows are
    // disabled while the card measures again: the focus stays on the card.
    FocusKeeper {
        group: root
    }

    DiskUsageCardModel {
        id: card
        viewModel: root.model
    }

    ColumnLayout {
        id: column
        x: 20
        y: 18
        width: root.width - 40
        spacing: 0
        enabled: !card.measuring

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Text {
                Layout.alignment: Qt.AlignBaseline
                text: Localized.text("maintenance.disk.title")
                textFormat: Text.PlainText
                font: Fonts.baloo16Heavy
                color: Colors.ink
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 10
            }

            Text {
                objectName: "diskTotal"
                Layout.alignment: Qt.AlignBaseline
                visible: card.totalText !== ""
                text: card.totalText
                textFormat: Text.PlainText
                font: Fonts.mono10_5
                color: Colors.inkFaint
            }
        }

        RowLayout {
            Layout.topMargin: 4
            spacing: 6

            Text {
                objectName: "reclaimable"
                Layout.alignment: Qt.AlignBaseline
                text: card.reclaimableText
                textFormat: Text.PlainText
                font: Fonts.baloo28Heavy
                color: Colors.ink
            }

            Text {
                Layout.alignment: Qt.AlignBaseline
                text: Localized.text("maintenance.disk.reclaimable")
                textFormat: Text.PlainText
                font: Fonts.nunito13SemiboldAlt
                color: Colors.inkFaint
            }
        }

        DiskUsageBar {
            objectName: "usageBar"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 14
            card: card
        }

        Repeater {
            model: card

            DiskUsageRow {
                id: row
                required property string category
                required label
                required expanded
                required detailText
                required detailColor
                required sizeText
                required action
                required buttonTitle
                required buttonAccessibleName
                required categoryColor
                required swatchOpacity
                required installers
                required folders
                objectName: "row-" + category
                Layout.fillWidth: true
                onToggleRequested: card.toggleExpanded(row.category)
                onCleanRequested: card.clean(row.category)
                onOpenRequested: path => card.openFolder(path)
            }
        }
    }

    Rectangle {
        objectName: "measuringVeil"
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(Colors.fixedInk.r, Colors.fixedInk.g, Colors.fixedInk.b, 0.5)
        visible: opacity > 0
        opacity: card.measuring ? 1 : 0

        Behavior on opacity {
            enabled: !Appearance.reduceMotion

            NumberAnimation {
                duration: 250
                easing.type: Easing.OutCubic
            }
        }

        Row {
            anchors.centerIn: parent
            spacing: 8

            ActivityIndicator {
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                color: Colors.inkMuted
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Localized.text("maintenance.disk.measuring")
                textFormat: Text.PlainText
                font: Fonts.nunito13SemiboldAlt
                color: Colors.inkMuted
            }
        }
    }
}
