/*
 * Keeps the two privacy consents in the user defaults and passes changes on to the analytics and
 * crash-reporting adapters. The model holds no copy of either value: getters read the store each
 * time, and the change signals come from the store's own notification rather than from the
 * setters. The adapters are reached through replaceable functions.
 */
#include "PrivacySettingsModel.h"

#include "support/CrashReporter.h"
#include "support/UserDefaults.h"

namespace tarnova {

ConsentEffects ConsentEffects::live()
{
    return {[](bool enabled) { AnalyticsProvider::shared().setAnalyticsEnabled(enabled); },
            [] { tarnova::refreshCrashReporting(); },
            [](const QString& name, const StringDictionary& parameters) { tarnova::trackAnalyticsEvent(name, parameters); }};
}

PrivacySettingsModel::PrivacySettingsModel(UserDefaults& defaults, ConsentEffects effects, QObject* parent)
    : QObject(parent), defaults_(defaults), effects_(std::move(effects))
{
    const ConsentEffects live = ConsentEffects::live();
    // Each function is filled in separately, so a caller may replace just one. The setters call
    // them without a check, and calling an empty std::function throws.
    if (!effects_.setAnalyticsEnabled)
        effects_.setAnalyticsEnabled = live.setAnalyticsEnabled;
    if (!effects_.refreshCrashReporting)
        effects_.refreshCrashReporting = live.refreshCrashReporting;
    if (!effects_.trackAnalyticsEvent)
        effects_.trackAnalyticsEvent = live.trackAnalyticsEvent;
    // Another writer of either key (the application menu, a second window) shows here at once.
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == analyticsKey)
            emit analyticsEnabledChanged();
        else if (key == crashReportingKey)
            emit crashReportingEnabledChanged();
    });
}

bool PrivacySettingsModel::analyticsEnabled() const
{
    return defaults_.boolValue(analyticsKey).value_or(true);
}

bool PrivacySettingsModel::crashReportingEnabled() const
{
    return defaults_.boolValue(crashReportingKey).value_or(true);
}

void PrivacySettingsModel::setAnalyticsEnabled(bool enabled)
{
    // Compares with the effective value, so granting a consent that was never chosen, which
    // already reads as true, writes nothing and sets off no effects.
    if (enabled == analyticsEnabled())
        return;
    defaults_.setValue(analyticsKey, enabled);
    // Reads the value back, so the client is told what the store now holds.
    effects_.setAnalyticsEnabled(analyticsEnabled());
    effects_.refreshCrashReporting();
    if (enabled)
        effects_.trackAnalyticsEvent(QStringLiteral("Settings.analyticsEnabled"), {});
}

void PrivacySettingsModel::setCrashReportingEnabled(bool enabled)
{
    if (enabled == crashReportingEnabled())
        return;
    defaults_.setValue(crashReportingKey, enabled);
    effects_.refreshCrashReporting();
}

} // namespace tarnova
