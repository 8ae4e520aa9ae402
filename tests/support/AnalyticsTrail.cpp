/*
 * Sets up the shared crash reporting client and reads back what the code under test recorded.
 * Analytics events are taken from its breadcrumbs, with the event's name as message and its
 * parameters as data; errors come from its list of sent events. The client is one per process, so
 * two trails alive at once would empty each other's record.
 */
#include "AnalyticsTrail.h"

#include "support/CrashReporter.h"
#include "support/UserDefaults.h"

namespace tarnova::test {

namespace {

void setConsents(bool given)
{
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), given);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), given);
    refreshCrashReporting();
}

} // namespace

AnalyticsTrail::AnalyticsTrail()
{
    // Stored before reset(), whose refresh then finds the collector's address in place.
    UserDefaults::standard().setValue(crashReportEndpointKey(), collector_.endpoint().toString());
    reset();
}

AnalyticsTrail::~AnalyticsTrail()
{
    CrashReportingClient::shared().close();
}

void AnalyticsTrail::reset()
{
    // Switching the client off and on again empties its trail.
    setConsents(false);
    setConsents(true);
    // Sent events are a list apart from the breadcrumbs and are cleared separately.
    CrashReportingClient::shared().clearSent();
}

QStringList AnalyticsTrail::eventNames() const
{
    QStringList names;
    for (const CrashBreadcrumb& breadcrumb : CrashReportingClient::shared().breadcrumbs())
        names.append(breadcrumb.message);
    return names;
}

QList<QVariantMap> AnalyticsTrail::events(const QString& name) const
{
    QList<QVariantMap> found;
    for (const CrashBreadcrumb& breadcrumb : CrashReportingClient::shared().breadcrumbs()) {
        if (breadcrumb.message == name)
            found.append(breadcrumb.data);
    }
    return found;
}

QList<CrashEvent> AnalyticsTrail::capturedErrors() const
{
    return CrashReportingClient::shared().sentEvents();
}

} // namespace tarnova::test
