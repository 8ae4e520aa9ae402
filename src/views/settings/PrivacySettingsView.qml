import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Settings

// The Privacy pane: consent to anonymous usage analytics and to crash
// reports, each taking effect at once.
SettingsForm {
    id: root

    required property PrivacySettingsModel model

    FormSection {
        title: Localized.text("Usage Analytics")

        SettingsToggle {
            objectName: "analytics"
            text: Localized.text("Share anonymous usage analytics")
            checked: root.model.analyticsEnabled
            onToggled: root.model.analyticsEnabled = checked
        }

        FormCaption {
            text: Localized.text("settings.privacy.usageAnalytics")
        }
    }

    FormSection {
        title: Localized.text("Crash Reports")

        SettingsToggle {
            objectName: "crashReports"
            text: Localized.text("Share crash reports")
            checked: root.model.crashReportingEnabled
            onToggled: root.model.crashReportingEnabled = checked
        }

        FormCaption {
            text: Localized.text("settings.privacy.crashReports")
        }
    }
}
