#pragma once

#include "Analytics.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarnova {

// The user default that holds the usage-analytics application identifier;
// absent by default, which leaves the usage-analytics client unstarted.
QString usageAnalyticsAppIdentifierKey();

// What the usage-analytics client is started with. The client reads the
// flag whenever it would send, so changing it later takes effect at once.
struct UsageAnalyticsConfiguration {
    QString appID;
    bool analyticsDisabled = false;
};

// The usage-analytics client: it holds the configuration it was initialised
// with and nothing else; the program gives it no events.
class UsageAnalyticsClient {
public:
    static UsageAnalyticsClient& shared();

    void initialize(std::shared_ptr<UsageAnalyticsConfiguration> configuration);
    std::shared_ptr<const UsageAnalyticsConfiguration> configuration() const { return configuration_; }

private:
    std::shared_ptr<UsageAnalyticsConfiguration> configuration_;
};

// Starts the usage-analytics client with the application identifier and the
// user's consent, and switches it on or off later.
class UsageAnalyticsAdapter final : public AnalyticsProvider {
public:
    using AppIdentifierSource = std::function<std::optional<QString>()>;
    using Initializer = std::function<void(std::shared_ptr<UsageAnalyticsConfiguration>)>;

    // Defaults: the identifier from the user defaults, and the shared client.
    explicit UsageAnalyticsAdapter(AppIdentifierSource appID = {}, Initializer initialize = {});

    void start(bool enabled) override;
    void setAnalyticsEnabled(bool enabled) override;

    // The configuration last given to the client; null until a start succeeded.
    std::shared_ptr<const UsageAnalyticsConfiguration> config() const { return config_; }

    // The identifier stored in the user defaults, when it is non-empty text.
    static std::optional<QString> appIdentifierFromSettings();

private:
    AppIdentifierSource appID_;
    Initializer initialize_;
    std::shared_ptr<UsageAnalyticsConfiguration> config_;
};

} // namespace tarnova
