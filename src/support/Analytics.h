#pragma once

#include "CaskAction.h"
#include "CatalogVocabulary.h"
#include "SidebarSelection.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace tarnova {

// Parameters of an analytics event, context tags of a report.
using StringDictionary = QMap<QString, QString>;

// Consent to usage analytics ("analyticsEnabled"); true when never chosen or
// when the stored value is not a Boolean. Read afresh on every call.
bool isAnalyticsEnabled();
// Consent to crash reporting ("crashReportingEnabled"), same rules.
bool isCrashReportingEnabled();

// Adds an "app" breadcrumb to the crash reporter's trail.
void addEventBreadcrumb(const QString& message, const StringDictionary& data);

// Records one usage event under the user's two consents: a breadcrumb with
// crash-reporting consent, one count of the metric "tarnova.analytics.event"
// with usage-analytics consent. Never fails.
void trackAnalyticsEvent(const QString& name, const StringDictionary& parameters = {});

StringDictionary caskActionEventParameters(const QString& action, const QString& token, CaskActionOrigin origin);
void addCaskActionStartedBreadcrumb(CaskAction action, const QString& token, CaskActionOrigin origin);
void trackCaskActionCompleted(CaskAction action, const QString& token, CaskActionOrigin origin);
void trackCaskActionRecovered(CaskAction action, const QString& token, CaskActionOrigin origin);

StringDictionary pageEventParameters(const SidebarSelection& selection);
// Counts each distinct page dictionary once per process; later openings leave
// only a breadcrumb.
void trackPageOpened(const SidebarSelection& selection);
void trackSortChanged(SortOption option);
void trackUpdateAllTapped(qint64 count);
void trackSearchPerformed(qint64 resultCount);
void trackRecentlyAddedWindowChanged(RecentlyAddedWindow window);
void trackGreedyChanged(bool enabled);

// The usage-analytics client: started with an application identifier and a
// disabled flag, and later switched on or off. It receives no events.
class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    virtual void start(bool enabled) = 0;
    virtual void setAnalyticsEnabled(bool enabled) = 0;

    // The process-wide provider, created on first use.
    static AnalyticsProvider& shared();
};

} // namespace tarnova
