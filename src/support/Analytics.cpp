/*
 * Turns user actions into named events with string parameters and passes them to the crash
 * reporting client, which carries both the breadcrumbs and the usage counter. Two separate
 * consents are read at the time of each event: one governs breadcrumbs, the other the counter. The
 * track functions build their parameters and end in trackAnalyticsEvent, while a started cask
 * action and a repeated page opening leave a breadcrumb at most. The only state kept here is the
 * list of pages already seen.
 */
#include "Analytics.h"

#include "CrashReportingClient.h"
#include "UsageAnalytics.h"
#include "UserDefaults.h"

#include <QList>
#include <algorithm>
#include <iterator>

namespace tarnova {
namespace {

bool consentSwitch(const QString& key)
{
    return UserDefaults::standard().boolValue(key).value_or(true);
}

// The five operations whose start, success and recovery are recorded.
bool isTrackedAction(CaskAction action)
{
    // Having a past-tense word is what makes an action tracked, so giving another action such a
    // word also starts its started and recovered events.
    return pastTenseWord(action).has_value();
}

// These titles are event values, not interface text, so they are not localized. Changing one would
// split the counts of that option into two values.
QString sortOptionTitle(SortOption option)
{
    switch (option) {
    case SortOption::mostPopular: return QStringLiteral("Most Popular");
    case SortOption::nameAZ: return QStringLiteral("Name (A\u2192Z)");
    case SortOption::nameZA: return QStringLiteral("Name (Z\u2192A)");
    case SortOption::recentlyInstalled: return QStringLiteral("Recently Installed");
    case SortOption::newest: return QStringLiteral("Newest");
    case SortOption::oldest: return QStringLiteral("Oldest");
    }
    return {};
}

QString discoverPageValue(DiscoverItem item)
{
    switch (item) {
    case DiscoverItem::browse: return QStringLiteral("browse");
    case DiscoverItem::featured: return QStringLiteral("featured");
    case DiscoverItem::topCharts: return QStringLiteral("topCharts");
    case DiscoverItem::recentlyAdded: return QStringLiteral("recentlyAdded");
    }
    return {};
}

} // namespace

bool isAnalyticsEnabled()
{
    return consentSwitch(QStringLiteral("analyticsEnabled"));
}

bool isCrashReportingEnabled()
{
    return consentSwitch(QStringLiteral("crashReportingEnabled"));
}

// Checks no consent itself; each caller here has to do so first.
void addEventBreadcrumb(const QString& message, const StringDictionary& data)
{
    CrashBreadcrumb breadcrumb;
    breadcrumb.level = CrashLevel::info;
    breadcrumb.category = QStringLiteral("app");
    breadcrumb.message = message;
    for (auto it = data.begin(); it != data.end(); ++it)
        breadcrumb.data.insert(it.key(), it.value());
    CrashReportingClient::shared().addBreadcrumb(std::move(breadcrumb));
}

void trackAnalyticsEvent(const QString& name, const StringDictionary& parameters)
{
    // The two consents are independent: with only crash reporting allowed the breadcrumb is left
    // and nothing is counted, and the other way round.
    if (isCrashReportingEnabled())
        addEventBreadcrumb(name, parameters);
    if (!isAnalyticsEnabled())
        return;

    QVariantMap attributes;
    attributes.insert(QStringLiteral("event.name"), name);
    attributes.insert(QStringLiteral("schema.version"), 1);
    // Parameters get the prefix "event.", so "cask" is sent as "event.cask". They are inserted
    // last, so a parameter called "name" would replace the event's own name.
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        attributes.insert(QStringLiteral("event.") + it.key(), it.value());
    CrashReportingClient::shared().incrementCounter(QStringLiteral("tarnova.analytics.event"), 1, attributes);
}

StringDictionary caskActionEventParameters(const QString& action, const QString& token, CaskActionOrigin origin)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("cask"), token}, {QStringLiteral("origin"), rawValue(origin)}};
}

void addCaskActionStartedBreadcrumb(CaskAction action, const QString& token, CaskActionOrigin origin)
{
    // A start is never counted, only left on the crash trail, so this checks crash-reporting
    // consent alone.
    if (!isTrackedAction(action) || !isCrashReportingEnabled())
        return;
    addEventBreadcrumb(QStringLiteral("Cask.actionStarted"),
                       caskActionEventParameters(actionWord(action).value_or(QString()), token, origin));
}

void trackCaskActionCompleted(CaskAction action, const QString& token, CaskActionOrigin origin)
{
    const std::optional<QString> pastTense = pastTenseWord(action);
    if (!pastTense)
        return;
    // The action is part of the event name, so the parameters carry only the cask and the origin.
    // A recovery does the reverse: one fixed name, with the action as a parameter.
    trackAnalyticsEvent(QStringLiteral("Cask.") + *pastTense,
                        {{QStringLiteral("cask"), token}, {QStringLiteral("origin"), rawValue(origin)}});
}

void trackCaskActionRecovered(CaskAction action, const QString& token, CaskActionOrigin origin)
{
    if (!isTrackedAction(action))
        return;
    trackAnalyticsEvent(QStringLiteral("Cask.actionRecovered"),
                        caskActionEventParameters(actionWord(action).value_or(QString()), token, origin));
}

StringDictionary pageEventParameters(const SidebarSelection& selection)
{
    const QString key = QStringLiteral("page");
    // The visitor needs an overload for each kind of selection; std::visit does not compile while
    // one is missing. It only borrows the key, which outlives the visit.
    struct Visitor {
        const QString& key;
        StringDictionary operator()(const SidebarSelection::Discover& d) const { return {{key, discoverPageValue(d.item)}}; }
        StringDictionary operator()(const SidebarSelection::Library& l) const { return {{key, rawValue(l.item).toLower()}}; }
        StringDictionary operator()(const SidebarSelection::Category& c) const
        {
            // The identifier has its own entry, so two categories give different dictionaries and
            // trackPageOpened counts them separately.
            return {{key, QStringLiteral("category")}, {QStringLiteral("category"), c.identifier}};
        }
        StringDictionary operator()(const SidebarSelection::ShelfSetup&) const { return {{key, QStringLiteral("shelfSetup")}}; }
        StringDictionary operator()(const SidebarSelection::Maintenance&) const { return {{key, QStringLiteral("maintenance")}}; }
    };
    return std::visit(Visitor{key}, selection.value());
}

void trackPageOpened(const SidebarSelection& selection)
{
    // A handful of pages and categories: a list is the simplest set.
    static QList<StringDictionary> sentPages;
    const StringDictionary parameters = pageEventParameters(selection);
    const QString name = QStringLiteral("Page.opened");
    // Whole dictionaries are compared. A page is remembered at its first opening whether or not
    // consent let it be counted. The list has no lock, so calls must come from one thread.
    if (!sentPages.contains(parameters)) {
        sentPages.append(parameters);
        trackAnalyticsEvent(name, parameters);
    } else if (isCrashReportingEnabled()) {
        addEventBreadcrumb(name, parameters);
    }
}

void trackSortChanged(SortOption option)
{
    trackAnalyticsEvent(QStringLiteral("Filter.sortChanged"), {{QStringLiteral("option"), sortOptionTitle(option)}});
}

void trackUpdateAllTapped(qint64 count)
{
    trackAnalyticsEvent(QStringLiteral("Cask.updateAllTapped"), {{QStringLiteral("count"), QString::number(count)}});
}

void trackSearchPerformed(qint64 resultCount)
{
    trackAnalyticsEvent(QStringLiteral("Search.performed"), {{QStringLiteral("results"), QString::number(resultCount)}});
}

void trackRecentlyAddedWindowChanged(RecentlyAddedWindow window)
{
    const auto* position = std::find(std::begin(allRecentlyAddedWindows), std::end(allRecentlyAddedWindows), window);
    // The days come from the window's place in the list: the first gives 0 * 30 + 30 = 30, sent as
    // "30d", and the third gives 90. The list must therefore stay in ascending steps of 30 days.
    const qint64 days = std::distance(std::begin(allRecentlyAddedWindows), position) * 30 + 30;
    trackAnalyticsEvent(QStringLiteral("Filter.windowChanged"),
                        {{QStringLiteral("window"), QString::number(days) + QLatin1Char('d')}});
}

void trackGreedyChanged(bool enabled)
{
    trackAnalyticsEvent(QStringLiteral("Filter.greedyChanged"),
                        {{QStringLiteral("enabled"), enabled ? QStringLiteral("true") : QStringLiteral("false")}});
}

AnalyticsProvider& AnalyticsProvider::shared()
{
    // Lives until the process exits; callers borrow the reference and must not delete it.
    static UsageAnalyticsAdapter provider;
    return provider;
}

} // namespace tarnova
