pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The maintenance page: the health card, the Homebrew and collection
// widgets side by side, and the disk usage card, in a column at most 1086
// wide in the middle of the page. Being shown measures the disk and looks
// at the latest releases; everything else starts from its controls, and
// every state lives in the model, so the page shows the same after a visit
// elsewhere (with its check details closed again).
Item {
    id: root

    required property MaintenanceViewModel model

    implicitWidth: 960
    implicitHeight: scroller.contentHeight

    MaintenancePageModel {
        id: pageModel
        viewModel: root.model
    }

    Component.onCompleted: pageModel.shown()

    Flickable {
        id: scroller
        objectName: "maintenanceScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 44
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(1086, scroller.width - 48)
            x: (scroller.width - width) / 2
            spacing: 16

            MaintenanceHealthCard {
                objectName: "healthCard"
                Layout.fillWidth: true
                page: pageModel
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16

                MaintenanceWidget {
                    objectName: "homebrewWidget"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    title: Localized.text("maintenance.widget.homebrew.title")
                    detail: pageModel.homebrewDetail
                    statusText: pageModel.homebrewStatusText
                    statusColor: pageModel.homebrewStatusColor

                    MaintenanceActionArea {
                        action: pageModel.homebrewAction
                        buttonTitle: Localized.text("maintenance.widget.homebrew.button")
                        workingTitle: Localized.text("maintenance.working")
                        doneTitle: Localized.text("maintenance.widget.homebrew.done")
                        upToDateTitle: Localized.text("maintenance.upToDate")
                        buttonBackground: Colors.amberFill
                        buttonBorder: Colors.amberStroke
                        buttonForeground: Colors.amberText
                        buttonEnabled: pageModel.homebrewButtonEnabled
                        onTriggered: pageModel.updateHomebrew()
                    }
                }

                MaintenanceWidget {
                    objectName: "collectionWidget"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    title: Localized.text("maintenance.widget.sync.title")
                    detail: pageModel.collectionDetail
                    statusText: pageModel.collectionStatusText
                    statusColor: pageModel.collectionStatusColor

                    MaintenanceActionArea {
                        action: pageModel.collectionAction
                        buttonTitle: Localized.text("maintenance.widget.sync.button")
                        workingTitle: Localized.text("maintenance.widget.sync.running")
                        doneTitle: Localized.text("maintenance.widget.sync.done")
                        upToDateTitle: Localized.text("maintenance.upToDate")
                        onTriggered: pageModel.syncCollection()
                    }
                }
            }

            MaintenanceDiskCard {
                objectName: "diskCard"
                Layout.fillWidth: true
                model: root.model
            }
        }

        T.ScrollBar.vertical: T.ScrollBar {
            id: scrollBar
            policy: T.ScrollBar.AsNeeded
            padding: 3
            implicitWidth: 11
            minimumSize: 0.1

            contentItem: Rectangle {
                implicitWidth: 5
                radius: width / 2
                color: Colors.inkFaint
                opacity: scrollBar.size < 1 ? (scrollBar.pressed || scrollBar.hovered ? 0.8 : 0.5) : 0
            }
        }
    }
}
