/*
 * Starts the analytics client once an application identifier is available, and passes later
 * consent changes on through a configuration object that adapter and client share. The identifier
 * source and the initializer can be replaced through the constructor; empty ones fall back to the
 * user defaults and the shared client.
 */
#include "UsageAnalytics.h"

#include "UserDefaults.h"

namespace tarnova {

QString usageAnalyticsAppIdentifierKey()
{
    return QStringLiteral("usageAnalyticsAppID");
}

UsageAnalyticsClient& UsageAnalyticsClient::shared()
{
    static UsageAnalyticsClient client;
    return client;
}

void UsageAnalyticsClient::initialize(std::shared_ptr<UsageAnalyticsConfiguration> configuration)
{
    configuration_ = std::move(configuration);
}

UsageAnalyticsAdapter::UsageAnalyticsAdapter(AppIdentifierSource appID, Initializer initialize)
    : appID_(appID ? std::move(appID) : AppIdentifierSource(&UsageAnalyticsAdapter::appIdentifierFromSettings)),
      initialize_(initialize ? std::move(initialize) : Initializer([](std::shared_ptr<UsageAnalyticsConfiguration> c) {
          UsageAnalyticsClient::shared().initialize(std::move(c));
      }))
{
}

std::optional<QString> UsageAnalyticsAdapter::appIdentifierFromSettings()
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(usageAnalyticsAppIdentifierKey());
    // Empty text counts as no identifier, just like an absent key.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

void UsageAnalyticsAdapter::start(bool enabled)
{
    const std::optional<QString> identifier = appID_();
    // Without an identifier the client is not initialised and config_ stays as it was.
    if (!identifier || identifier->isEmpty())
        return;
    auto configuration = std::make_shared<UsageAnalyticsConfiguration>();
    configuration->appID = *identifier;
    configuration->analyticsDisabled = !enabled;
    // Passes the pointer, not a copy of the configuration, so setAnalyticsEnabled can later change
    // the same object.
    initialize_(configuration);
    config_ = std::move(configuration);
}

void UsageAnalyticsAdapter::setAnalyticsEnabled(bool enabled)
{
    if (config_)
        config_->analyticsDisabled = !enabled;
}

} // namespace tarnova
