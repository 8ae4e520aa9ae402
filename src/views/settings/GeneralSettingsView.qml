import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The General pane: launch at login, the Adopt Apps page, removing app data
// on uninstall, and the App Management permission. Every change takes
// effect at once. The settings window's model tells the pane's model when
// the pane is on screen.
SettingsForm {
    id: root

    required property GeneralSettingsModel model
    required property GeneralPreferences preferences

    FormSection {
        title: Localized.text("Startup")

        SettingsToggle {
            objectName: "launchAtLogin"
            text: Localized.text("Launch Tarnova at login")
            checked: root.model.launchAtLogin
            // The switch shows what the registry reads back, not the click.
            onToggled: {
                root.model.setLaunchAtLogin(checked)
                checked = Qt.binding(() => root.model.launchAtLogin)
            }
        }
    }

    FormSection {
        title: Localized.text("Sidebar")

        SettingsToggle {
            objectName: "showAdoptApps"
            text: Localized.text("Show Adopt Apps")
            checked: root.preferences.showAdoptApps
            onToggled: root.preferences.showAdoptApps = checked
        }

        FormCaption {
            text: Localized.text("Adopt Apps lists installed apps that Homebrew can start managing for you.")
        }
    }

    FormSection {
        title: Localized.text("settings.uninstall.title")

        SettingsToggle {
            objectName: "zapOnUninstall"
            text: Localized.text("settings.uninstall.removeAppData")
            checked: root.preferences.zapOnUninstall
            onToggled: root.preferences.zapOnUninstall = checked
        }

        FormCaption {
            text: Localized.text("settings.uninstall.description")
        }
    }

    FormSection {
        title: Localized.text("Permissions")

        FormRow {
            label: Localized.text("App Management")

            StatusLabel {
                objectName: "appManagementStatus"
                symbol: root.model.appManagementSymbol
                text: root.model.appManagementText
                tone: root.model.appManagementIsPositive ? Colors.sageText : Colors.inkMuted
            }

            PillButton {
                objectName: "openSystemSettings"
                visible: root.model.offersAppManagementSettings
                title: root.model.appManagementSettingsTitle
                onClicked: root.model.openAppManagementSettings()
            }
        }

        FormCaption {
            text: root.model.appManagementDescription
        }
    }
}
