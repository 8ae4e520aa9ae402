import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The Updates pane: automatic checks, the last check and what it found,
// and "Check Now", which gives way to a small progress indicator while a
// check the user asked for runs.
SettingsForm {
    id: root

    required property UpdaterService updater

    FormSection {
        title: Localized.text("Automatic Updates")

        SettingsToggle {
            objectName: "automaticChecks"
            text: Localized.text("Automatically check for updates")
            checked: root.updater.automaticallyChecksForUpdates
            onToggled: {
                root.updater.automaticallyChecksForUpdates = checked
                checked = Qt.binding(() => root.updater.automaticallyChecksForUpdates)
            }
        }

        FormCaption {
            text: Localized.text("settings.updates.automaticChecks")
        }
    }

    FormSection {
        RowLayout {
            id: checkRow
            Layout.fillWidth: true
            Layout.minimumHeight: 24
            state: root.updater.checkControl

            Text {
                objectName: "lastChecked"
                Layout.fillWidth: true
                text: root.updater.lastUpdateCheckText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Fonts.nunito12_5Semibold
                color: Colors.inkMuted
            }

            Row {
                id: checking
                objectName: "checking"
                visible: false
                spacing: 6
                Accessible.role: Accessible.Indicator
                Accessible.name: Localized.text("Checking for updates")

                ActivityIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 14
                    Accessible.ignored: true
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Localized.text("Checking…")
                    textFormat: Text.PlainText
                    font: Fonts.nunito12_5Semibold
                    color: Colors.inkMuted
                    Accessible.ignored: true
                }
            }

            PillButton {
                id: checkNow
                objectName: "checkNow"
                title: Localized.text("Check Now")
                onClicked: root.updater.checkForUpdates()
            }

            states: [
                State {
                    name: "checkNowDisabled"
                    PropertyChanges {
                        target: checkNow
                        enabled: false
                    }
                },
                State {
                    name: "checking"
                    PropertyChanges {
                        target: checkNow
                        visible: false
                    }
                    PropertyChanges {
                        target: checking
                        visible: true
                    }
                }
            ]
        }

        FormCaption {
            objectName: "checkOutcome"
            visible: text.length > 0
            text: root.updater.lastCheckStatusText
        }
    }
}
