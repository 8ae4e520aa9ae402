#include "Analytics.h"

// Placeholder bodies; the analytics layer replaces them.
namespace tarnova {

bool isAnalyticsEnabled() { return false; }
bool isCrashReportingEnabled() { return false; }
void addEventBreadcrumb(const QString&, const StringDictionary&) {}
void trackAnalyticsEvent(const QString&, const StringDictionary&) {}
StringDictionary caskActionEventParameters(const QString& action, const QString& token, CaskActionOrigin origin)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("cask"), token}, {QStringLiteral("origin"), rawValue(origin)}};
}
void addCaskActionStartedBreadcrumb(CaskAction, const QString&, CaskActionOrigin) {}
void trackCaskActionCompleted(CaskAction, const QString&, CaskActionOrigin) {}
void trackCaskActionRecovered(CaskAction, const QString&, CaskActionOrigin) {}
StringDictionary pageEventParameters(const SidebarSelection&) { return {}; }
void trackPageOpened(const SidebarSelection&) {}
void trackSortChanged(SortOption) {}
void trackUpdateAllTapped(qint64) {}
void trackSearchPerformed(qint64) {}
void trackRecentlyAddedWindowChanged(RecentlyAddedWindow) {}
void trackGreedyChanged(bool) {}

namespace {
class NullAnalyticsProvider final : public AnalyticsProvider {
public:
    void start(bool) override {}
    void setAnalyticsEnabled(bool) override {}
};
} // namespace

AnalyticsProvider& AnalyticsProvider::shared()
{
    static NullAnalyticsProvider provider;
    return provider;
}

} // namespace tarnova
