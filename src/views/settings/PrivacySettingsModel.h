#pragma once

#include "support/Analytics.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tarnova {

class UserDefaults;

// What a change of consent sets off in the diagnostics adapters; the live
// adapters by default.
struct ConsentEffects {
    // Tells the usage-analytics client the stored consent.
    std::function<void(bool)> setAnalyticsEnabled;
    // Applies both consents to the crash-reporting client.
    std::function<void()> refreshCrashReporting;
    std::function<void(const QString&, const StringDictionary&)> trackAnalyticsEvent;

    static ConsentEffects live();
};

// The Privacy pane's two consents, "analyticsEnabled" and
// "crashReportingEnabled" (each granted while never chosen). A change is
// written first and then handed to the adapters, so they act on it at once.
class PrivacySettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window's model")
    Q_PROPERTY(bool analyticsEnabled READ analyticsEnabled WRITE setAnalyticsEnabled NOTIFY analyticsEnabledChanged)
    Q_PROPERTY(bool crashReportingEnabled READ crashReportingEnabled WRITE setCrashReportingEnabled NOTIFY
                   crashReportingEnabledChanged)
public:
    static inline const QString analyticsKey = QStringLiteral("analyticsEnabled");
    static inline const QString crashReportingKey = QStringLiteral("crashReportingEnabled");

    // Empty effects are replaced by the live ones.
    explicit PrivacySettingsModel(UserDefaults& defaults, ConsentEffects effects = {}, QObject* parent = nullptr);

    bool analyticsEnabled() const;
    bool crashReportingEnabled() const;
    // Stores the consent, then tells the usage-analytics client, then the
    // crash reporter, and only when it was turned on records
    // "Settings.analyticsEnabled". Setting the stored value again does nothing.
    void setAnalyticsEnabled(bool enabled);
    // Stores the consent and applies it to the crash reporter.
    void setCrashReportingEnabled(bool enabled);

Q_SIGNALS:
    void analyticsEnabledChanged();
    void crashReportingEnabledChanged();

private:
    UserDefaults& defaults_;
    ConsentEffects effects_;
};

} // namespace tarnova
