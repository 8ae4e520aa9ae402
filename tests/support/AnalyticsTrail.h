#pragma once

#include "ReportCollector.h"

#include "support/CrashReportingClient.h"

#include <QStringList>
#include <QVariantMap>

namespace tarnova::test {

// Runs the crash reporter with both consents given, reporting to a loopback
// collector, so that a test can read the analytics events and error reports
// its code caused. Needs the standard user defaults pointed at a test store
// (ScopedStandardDefaults) for as long as it lives.
class AnalyticsTrail {
public:
    AnalyticsTrail();
    ~AnalyticsTrail();
    AnalyticsTrail(const AnalyticsTrail&) = delete;
    AnalyticsTrail& operator=(const AnalyticsTrail&) = delete;

    // Starts a fresh session: an empty trail and nothing sent.
    void reset();

    // The names of the events recorded since the last reset, in order.
    QStringList eventNames() const;
    // The parameters of each event of that name, in order.
    QList<QVariantMap> events(const QString& name) const;
    // The errors captured since the last reset.
    QList<CrashEvent> capturedErrors() const;

private:
    ReportCollector collector_;
};

} // namespace tarnova::test
