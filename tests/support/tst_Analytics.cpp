/*
 * Checks which tracking calls leave a breadcrumb, a metric, both or neither, and with what names
 * and parameters. Before each test, and each data row, init installs an empty temporary defaults
 * store and starts the shared client against a local collector that serves the whole run. The
 * tests then set consents where they need to, make a call and read back what the client recorded.
 * Expected values start as one plain dictionary, which two helpers turn into the metric form and
 * the breadcrumb form. The last tests cover the usage analytics adapter, first with injected
 * callables and then with the stored settings.
 */
#include "ReportCollector.h"
#include "TestSupport.h"
#include "support/Analytics.h"
#include "support/CrashReportingClient.h"
#include "support/UsageAnalytics.h"
#include "support/UserDefaults.h"

#include <QtTest>

using namespace tarnova;
using tarnova::test::ReportCollector;
using tarnova::test::ScopedStandardDefaults;

using Sender = std::function<void()>;

namespace {

CrashReportingClient& client()
{
    return CrashReportingClient::shared();
}

// Writes both switches explicitly. Tests that do not call this rely on an unset switch counting as
// granted, which consentSwitches checks.
void setConsents(bool crashReporting, bool analytics)
{
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), crashReporting);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), analytics);
}

// Builds the full attribute map expected of a metric: two fixed entries plus each parameter under
// an "event." prefix, so cask = zoom becomes event.cask = zoom. Parameters go in last, so one
// called "name" would replace event.name, the same rule that metricAttributes checks.
QVariantMap attributesOf(const QString& name, const StringDictionary& parameters)
{
    QVariantMap attributes{{QStringLiteral("event.name"), name}, {QStringLiteral("schema.version"), 1}};
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        attributes.insert(QStringLiteral("event.") + it.key(), it.value());
    return attributes;
}

// Breadcrumbs keep the bare parameter keys. Only the value type changes, to QVariant, so that the
// result can be compared with a breadcrumb's data.
QVariantMap dataOf(const StringDictionary& parameters)
{
    QVariantMap data;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

} // namespace

class tst_Analytics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void consentSwitches_data();
    void consentSwitches();
    void eventFollowsConsents_data();
    void eventFollowsConsents();
    void metricAttributes();
    void breadcrumbShape();
    void fixedEvents_data();
    void fixedEvents();
    void actionsWithoutEvents_data();
    void actionsWithoutEvents();
    void actionStartedIsOnlyABreadcrumb();
    void pageParameters_data();
    void pageParameters();
    void pageOpenedOncePerDictionary();
    void usageAnalyticsAdapter_data();
    void usageAnalyticsAdapter();
    void usageAnalyticsFromSettings();

private:
    // Made once and not emptied between tests, so documents pile up over the run and a lookup must
    // filter by content.
    std::unique_ptr<ReportCollector> collector_;
    // Replaced for each test and data row, so consents stored by one do not carry over to the
    // next.
    std::unique_ptr<ScopedStandardDefaults> defaults_;
};

void tst_Analytics::initTestCase()
{
    collector_ = std::make_unique<ReportCollector>();
}

void tst_Analytics::init()
{
    // Comes first, so that nothing later in the setup meets the settings of an earlier test.
    defaults_ = std::make_unique<ScopedStandardDefaults>();
    // A fresh session: an empty trail, and nothing sent yet.
    CrashReportingOptions options;
    options.endpoint = collector_->endpoint();
    options.enableMetrics = true;
    QVERIFY(client().start(options));
    // The client is one shared object for the whole run, and the size comparisons in the tests
    // count from zero.
    client().clearSent();
}

// Undoes init in reverse: the client is closed while the temporary store is still the current one.
void tst_Analytics::cleanup()
{
    client().close();
    defaults_.reset();
}

void tst_Analytics::consentSwitches_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("granted");
    // An invalid QVariant stands for a choice that was never made, which counts as consent.
    QTest::newRow("never chosen") << QVariant() << true;
    QTest::newRow("granted") << QVariant(true) << true;
    QTest::newRow("refused") << QVariant(false) << false;
    // Only a real Boolean false refuses. The text "no" and the number 0, in the next row, would
    // both read as false after a loose conversion, so these rows pin the strict type check.
    QTest::newRow("text is not a Boolean") << QVariant(QStringLiteral("no")) << true;
    QTest::newRow("number is not a Boolean") << QVariant(0) << true;
}

void tst_Analytics::consentSwitches()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, granted);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), stored);
    QCOMPARE(isAnalyticsEnabled(), granted);
    // Crash reporting is still unset here, so it must stay granted whatever was stored for
    // analytics. This shows that the two switches do not affect each other.
    QVERIFY(isCrashReportingEnabled());
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), stored);
    QCOMPARE(isCrashReportingEnabled(), granted);
}

void tst_Analytics::eventFollowsConsents_data()
{
    QTest::addColumn<bool>("crashReporting");
    QTest::addColumn<bool>("analytics");
    QTest::newRow("both") << true << true;
    QTest::newRow("crash reporting alone") << true << false;
    QTest::newRow("analytics alone") << false << true;
    QTest::newRow("neither") << false << false;
}

void tst_Analytics::eventFollowsConsents()
{
    QFETCH(bool, crashReporting);
    QFETCH(bool, analytics);
    setConsents(crashReporting, analytics);
    trackAnalyticsEvent(QStringLiteral("Search.performed"), {{QStringLiteral("results"), QStringLiteral("3")}});
    // Each record depends on its own consent: with crash reporting granted and analytics refused,
    // the one call leaves one breadcrumb and no metric, and the reverse holds for the third row.
    QCOMPARE(client().breadcrumbs().size(), crashReporting ? 1 : 0);
    QCOMPARE(client().sentMetrics().size(), analytics ? 1 : 0);
}

void tst_Analytics::metricAttributes()
{
    // The count is passed as the integer 3 and must arrive as the text "3", while the schema
    // version stays an integer. The type checks below guard that difference.
    trackUpdateAllTapped(3);
    QCOMPARE(client().sentMetrics().size(), 1);
    const CrashMetric metric = client().sentMetrics().constFirst();
    QCOMPARE(metric.name, QStringLiteral("tarnova.analytics.event"));
    QCOMPARE(metric.value, 1.0);
    // A QVariantMap returns its keys sorted, so the expected list is in alphabetical order.
    // Comparing the whole list also catches an unexpected fourth attribute.
    QCOMPARE(metric.attributes.keys(), (QStringList{QStringLiteral("event.count"), QStringLiteral("event.name"),
                                                    QStringLiteral("schema.version")}));
    QCOMPARE(metric.attributes.value(QStringLiteral("event.name")), QVariant(QStringLiteral("Cask.updateAllTapped")));
    QCOMPARE(metric.attributes.value(QStringLiteral("schema.version")).typeId(), QMetaType::Int);
    QCOMPARE(metric.attributes.value(QStringLiteral("schema.version")).toInt(), 1);
    QCOMPARE(metric.attributes.value(QStringLiteral("event.count")).typeId(), QMetaType::QString);
    QCOMPARE(metric.attributes.value(QStringLiteral("event.count")).toString(), QStringLiteral("3"));

    // The same shapes on the wire: a number for the schema, text for every parameter.
    const auto sentAttributes = [this] {
        // Returns the first matching metric, because the collector also holds what earlier tests
        // sent. The "update all" row of fixedEvents sends the same event with a count of 12, but
        // in the default order it runs after this test; moving it earlier could make this search
        // find the wrong document.
        for (const QJsonObject& document : collector_->documents()) {
            const QJsonObject attributes = document.value(QStringLiteral("attributes")).toObject();
            if (document.value(QStringLiteral("type")) == QStringLiteral("metric")
                && attributes.value(QStringLiteral("event.name")) == QStringLiteral("Cask.updateAllTapped"))
                return attributes;
        }
        return QJsonObject();
    };
    // The report travels over HTTP, so it is not there at once. QTRY_VERIFY keeps running the
    // event loop while it waits, which the collector on this same thread needs in order to receive
    // anything.
    QTRY_VERIFY(!sentAttributes().isEmpty());
    const QJsonObject attributes = sentAttributes();
    // Qt's JSON values have one number type, so isDouble is also true for the integer 1.
    QVERIFY(attributes.value(QStringLiteral("schema.version")).isDouble());
    QCOMPARE(attributes.value(QStringLiteral("schema.version")).toInt(), 1);
    QCOMPARE(attributes.value(QStringLiteral("event.count")), QJsonValue(QStringLiteral("3")));

    // A parameter that collides with an earlier attribute replaces it.
    trackAnalyticsEvent(QStringLiteral("View.modeChanged"), {{QStringLiteral("name"), QStringLiteral("grid")}});
    // The parameter "name" becomes event.name, so "grid" takes the place of "View.modeChanged".
    // The last metric is read because the one from the start of the test is still in the record.
    QCOMPARE(client().sentMetrics().constLast().attributes.value(QStringLiteral("event.name")),
             QVariant(QStringLiteral("grid")));
}

void tst_Analytics::breadcrumbShape()
{
    // Analytics is refused to show that the trail needs crash-reporting consent alone.
    setConsents(true, false);
    trackAnalyticsEvent(QStringLiteral("Settings.analyticsEnabled"));
    trackSortChanged(SortOption::nameZA);
    const QList<CrashBreadcrumb> trail = client().breadcrumbs();
    QCOMPARE(trail.size(), 2);
    for (const CrashBreadcrumb& breadcrumb : trail) {
        QCOMPARE(breadcrumb.level, CrashLevel::info);
        QCOMPARE(breadcrumb.category, QStringLiteral("app"));
    }
    QCOMPARE(trail[0].message, QStringLiteral("Settings.analyticsEnabled"));
    QVERIFY(trail[0].data.isEmpty());
    // Without parameters the "data" key is left out of the JSON altogether, not written as an
    // empty object.
    QVERIFY(!trail[0].toJson().contains(QStringLiteral("data")));
    QCOMPARE(trail[1].message, QStringLiteral("Filter.sortChanged"));
    // The option is sent as its display title, arrow included, not as the enumerator's name, so
    // rewording the title changes the reported value and breaks this test.
    QCOMPARE(trail[1].data, (QVariantMap{{QStringLiteral("option"), QStringLiteral("Name (Z\u2192A)")}}));
}

void tst_Analytics::fixedEvents_data()
{
    // The column holds a callable, so a row carries the tracking call itself. It runs only inside
    // fixedEvents, after init has given that row a fresh client session.
    QTest::addColumn<Sender>("send");
    QTest::addColumn<QString>("name");
    QTest::addColumn<StringDictionary>("parameters");
    const QString cask = QStringLiteral("cask");
    const QString origin = QStringLiteral("origin");

    QTest::newRow("update completed")
        << Sender([] { trackCaskActionCompleted(CaskAction::updating, QStringLiteral("zoom"), CaskActionOrigin::updateAll); })
        << QStringLiteral("Cask.updated")
        << StringDictionary{{cask, QStringLiteral("zoom")}, {origin, QStringLiteral("updateAll")}};
    QTest::newRow("install completed")
        << Sender([] { trackCaskActionCompleted(CaskAction::installing, QStringLiteral("iterm2"), CaskActionOrigin::individual); })
        << QStringLiteral("Cask.installed")
        << StringDictionary{{cask, QStringLiteral("iterm2")}, {origin, QStringLiteral("individual")}};
    // A completed action shows in the event name, as updating gives "Cask.updated". A recovered
    // one shares a single event name, so the action moves into the parameters, as the verb
    // "repair" and not the enumerator "repairing".
    QTest::newRow("repair recovered")
        << Sender([] { trackCaskActionRecovered(CaskAction::repairing, QStringLiteral("vlc"), CaskActionOrigin::repair); })
        << QStringLiteral("Cask.actionRecovered")
        << StringDictionary{{QStringLiteral("action"), QStringLiteral("repair")},
                            {cask, QStringLiteral("vlc")},
                            {origin, QStringLiteral("repair")}};
    QTest::newRow("sort by name") << Sender([] { trackSortChanged(SortOption::nameAZ); })
                                  << QStringLiteral("Filter.sortChanged")
                                  << StringDictionary{{QStringLiteral("option"), QStringLiteral("Name (A\u2192Z)")}};
    QTest::newRow("sort by installation") << Sender([] { trackSortChanged(SortOption::recentlyInstalled); })
                                          << QStringLiteral("Filter.sortChanged")
                                          << StringDictionary{{QStringLiteral("option"), QStringLiteral("Recently Installed")}};
    // The window is sent as a short code: days60 becomes "60d".
    QTest::newRow("60-day window") << Sender([] { trackRecentlyAddedWindowChanged(RecentlyAddedWindow::days60); })
                                   << QStringLiteral("Filter.windowChanged")
                                   << StringDictionary{{QStringLiteral("window"), QStringLiteral("60d")}};
    QTest::newRow("90-day window") << Sender([] { trackRecentlyAddedWindowChanged(RecentlyAddedWindow::days90); })
                                   << QStringLiteral("Filter.windowChanged")
                                   << StringDictionary{{QStringLiteral("window"), QStringLiteral("90d")}};
    // Booleans and numbers are sent as text, so false becomes "false". The next row shows that a
    // search with zero results is still reported, as "0".
    QTest::newRow("greedy off") << Sender([] { trackGreedyChanged(false); }) << QStringLiteral("Filter.greedyChanged")
                                << StringDictionary{{QStringLiteral("enabled"), QStringLiteral("false")}};
    QTest::newRow("empty search") << Sender([] { trackSearchPerformed(0); }) << QStringLiteral("Search.performed")
                                  << StringDictionary{{QStringLiteral("results"), QStringLiteral("0")}};
    QTest::newRow("update all") << Sender([] { trackUpdateAllTapped(12); }) << QStringLiteral("Cask.updateAllTapped")
                                << StringDictionary{{QStringLiteral("count"), QStringLiteral("12")}};
}

void tst_Analytics::fixedEvents()
{
    QFETCH(Sender, send);
    QFETCH(QString, name);
    QFETCH(StringDictionary, parameters);
    send();
    // Both consents are unset and so granted, which means one call must leave exactly one metric
    // and one breadcrumb from the same dictionary. For the "update all" row the metric holds
    // event.count = "12" beside the event name and schema version, while the breadcrumb holds just
    // count = "12". Whole maps are compared, so an extra entry fails as well.
    QCOMPARE(client().sentMetrics().size(), 1);
    QCOMPARE(client().sentMetrics().constFirst().attributes, attributesOf(name, parameters));
    QCOMPARE(client().breadcrumbs().size(), 1);
    QCOMPARE(client().breadcrumbs().constFirst().message, name);
    QCOMPARE(client().breadcrumbs().constFirst().data, dataOf(parameters));
}

// For these actions the started, completed and recovered calls must all stay silent, even though
// both consents are granted.
void tst_Analytics::actionsWithoutEvents_data()
{
    QTest::addColumn<CaskAction>("action");
    QTest::newRow("opening") << CaskAction::opening;
    QTest::newRow("updating Homebrew") << CaskAction::updatingHomebrew;
    QTest::newRow("queued") << CaskAction::queued;
}

void tst_Analytics::actionsWithoutEvents()
{
    QFETCH(CaskAction, action);
    addCaskActionStartedBreadcrumb(action, QStringLiteral("x"), CaskActionOrigin::individual);
    trackCaskActionCompleted(action, QStringLiteral("x"), CaskActionOrigin::individual);
    trackCaskActionRecovered(action, QStringLiteral("x"), CaskActionOrigin::individual);
    // Checked once after all three calls, so a record left by any one of them fails the row.
    QVERIFY(client().breadcrumbs().isEmpty());
    QVERIFY(client().sentMetrics().isEmpty());
}

void tst_Analytics::actionStartedIsOnlyABreadcrumb()
{
    addCaskActionStartedBreadcrumb(CaskAction::adopting, QStringLiteral("firefox"), CaskActionOrigin::repair);
    // Analytics consent is granted at this point, so the missing metric is due to the call itself
    // and not to a refused switch.
    QVERIFY(client().sentMetrics().isEmpty());
    QCOMPARE(client().breadcrumbs().size(), 1);
    QCOMPARE(client().breadcrumbs().constFirst().message, QStringLiteral("Cask.actionStarted"));
    const StringDictionary expected{{QStringLiteral("action"), QStringLiteral("adopt")},
                                    {QStringLiteral("cask"), QStringLiteral("firefox")},
                                    {QStringLiteral("origin"), QStringLiteral("repair")}};
    // The same dictionary is checked twice, first straight from the function that builds it and
    // then as the breadcrumb's data, so a failure shows which of the two steps went wrong.
    QCOMPARE(caskActionEventParameters(QStringLiteral("adopt"), QStringLiteral("firefox"), CaskActionOrigin::repair),
             expected);
    QCOMPARE(client().breadcrumbs().constFirst().data, dataOf(expected));

    // Now crash reporting is refused and analytics granted. The size stays at 1 because the second
    // call adds nothing, while the breadcrumb recorded under the earlier consent is kept.
    setConsents(false, true);
    addCaskActionStartedBreadcrumb(CaskAction::installing, QStringLiteral("firefox"), CaskActionOrigin::individual);
    QCOMPARE(client().breadcrumbs().size(), 1);
}

void tst_Analytics::pageParameters_data()
{
    QTest::addColumn<SidebarSelection>("selection");
    QTest::addColumn<StringDictionary>("parameters");
    const QString page = QStringLiteral("page");
    QTest::newRow("browse") << SidebarSelection::discover(DiscoverItem::browse) << StringDictionary{{page, QStringLiteral("browse")}};
    QTest::newRow("top charts") << SidebarSelection::discover(DiscoverItem::topCharts)
                                << StringDictionary{{page, QStringLiteral("topCharts")}};
    QTest::newRow("recently added") << SidebarSelection::discover(DiscoverItem::recentlyAdded)
                                    << StringDictionary{{page, QStringLiteral("recentlyAdded")}};
    QTest::newRow("installed") << SidebarSelection::library(LibraryItem::installed)
                               << StringDictionary{{page, QStringLiteral("installed")}};
    QTest::newRow("adopt keeps its blank") << SidebarSelection::library(LibraryItem::adopt)
                                           << StringDictionary{{page, QStringLiteral("adopt apps")}};
    // A category page needs two entries: the fixed page value "category" and the identifier that
    // tells one category from another. The other rows have the page entry alone.
    QTest::newRow("category") << SidebarSelection::category(QStringLiteral("developer-tools"))
                              << StringDictionary{{page, QStringLiteral("category")},
                                                  {QStringLiteral("category"), QStringLiteral("developer-tools")}};
    QTest::newRow("shelf setup") << SidebarSelection::shelfSetup() << StringDictionary{{page, QStringLiteral("shelfSetup")}};
    QTest::newRow("maintenance") << SidebarSelection::maintenance()
                                 << StringDictionary{{page, QStringLiteral("maintenance")}};
}

void tst_Analytics::pageParameters()
{
    QFETCH(SidebarSelection, selection);
    QFETCH(StringDictionary, parameters);
    // Only the dictionary is compared; no event is tracked here, so these rows cannot influence
    // the once-only rule tested next.
    QCOMPARE(pageEventParameters(selection), parameters);
}

void tst_Analytics::pageOpenedOncePerDictionary()
{
    // The two "once-" identifiers are tracked by no other test here, so the first call below is
    // the first for its dictionary whatever ran before. Reusing them in another test could break
    // the counts.
    const SidebarSelection games = SidebarSelection::category(QStringLiteral("once-games"));
    trackPageOpened(games);
    trackPageOpened(games);
    // The repeated call holds back the metric but still records a breadcrumb, which gives 1 and 2.
    QCOMPARE(client().sentMetrics().size(), 1);
    QCOMPARE(client().breadcrumbs().size(), 2);
    QCOMPARE(client().breadcrumbs().constLast().message, QStringLiteral("Page.opened"));
    QCOMPARE(client().breadcrumbs().constLast().data, dataOf(pageEventParameters(games)));

    // The page value is "category" again, but the identifier differs, so the dictionary as a whole
    // is new and a second metric goes out.
    trackPageOpened(SidebarSelection::category(QStringLiteral("once-music")));
    QCOMPARE(client().sentMetrics().size(), 2);
    QCOMPARE(client().sentMetrics().constLast().attributes.value(QStringLiteral("event.category")),
             QVariant(QStringLiteral("once-music")));

    // A repeat without crash-reporting consent leaves nothing at all.
    setConsents(false, true);
    trackPageOpened(games);
    // Analytics is granted, but this dictionary was already sent, so the metrics stay at 2. The
    // breadcrumbs stay at 3: two for the first category and one for the second.
    QCOMPARE(client().sentMetrics().size(), 2);
    QCOMPARE(client().breadcrumbs().size(), 3);
}

void tst_Analytics::usageAnalyticsAdapter_data()
{
    QTest::addColumn<std::optional<QString>>("identifier");
    QTest::addColumn<bool>("starts");
    QTest::newRow("no identifier") << std::optional<QString>() << false;
    // The optional is filled, but with an empty string, which must be treated just like a missing
    // identifier.
    QTest::newRow("empty identifier") << std::optional<QString>(QString()) << false;
    QTest::newRow("identifier") << std::optional<QString>(QStringLiteral("A1B2-C3")) << true;
}

void tst_Analytics::usageAnalyticsAdapter()
{
    QFETCH(std::optional<QString>, identifier);
    QFETCH(bool, starts);
    QList<std::shared_ptr<UsageAnalyticsConfiguration>> initialized;
    // The identifier source and the initialiser are passed in as callables, so the test replaces
    // the real client with a list that keeps each configuration it is handed.
    UsageAnalyticsAdapter adapter([identifier] { return identifier; },
                                  [&initialized](std::shared_ptr<UsageAnalyticsConfiguration> c) { initialized.append(c); });
    // Switching before start has no configuration to act on, and must neither fail nor create one.
    adapter.setAnalyticsEnabled(true);
    QVERIFY(!adapter.config());

    // Starting with analytics refused still initialises when there is an identifier; the argument
    // does not decide whether a configuration is made.
    adapter.start(false);
    QCOMPARE(initialized.size(), starts ? 1 : 0);
    QCOMPARE(adapter.config() != nullptr, starts);
    adapter.setAnalyticsEnabled(true);
    // Rows without an identifier end here, having shown that the switch also does no harm after
    // such a start. The checks below read the first list entry, which those rows do not have.
    if (!starts)
        return;
    // Compares shared pointers, so the adapter must hold the very object it handed over, not an
    // equal copy.
    QCOMPARE(adapter.config(), initialized.constFirst());
    QCOMPARE(initialized.constFirst()->appID, *identifier);
    // The client holds the configuration it was given, so switching reaches it.
    QVERIFY(!initialized.constFirst()->analyticsDisabled);
    adapter.setAnalyticsEnabled(false);
    QVERIFY(initialized.constFirst()->analyticsDisabled);

    // A second start initialises again, so the list grows to 2 and the adapter must hold the
    // latest entry, enabled this time.
    adapter.start(true);
    QCOMPARE(initialized.size(), 2);
    QCOMPARE(adapter.config(), initialized.constLast());
    QVERIFY(!adapter.config()->analyticsDisabled);
}

void tst_Analytics::usageAnalyticsFromSettings()
{
    // The cast gives null for any other type, so this checks which implementation the shared
    // provider uses.
    QVERIFY(dynamic_cast<UsageAnalyticsAdapter*>(&AnalyticsProvider::shared()));
    // Built without callables, the adapter takes its identifier from the user defaults. The fresh
    // store has none, so even start(true) makes no configuration.
    UsageAnalyticsAdapter unset;
    unset.start(true);
    QVERIFY(!unset.config());

    UserDefaults::standard().setValue(usageAnalyticsAppIdentifierKey(), QStringLiteral("tarnova-test"));
    UsageAnalyticsAdapter adapter;
    adapter.start(false);
    // Read from the shared client and not from the adapter, which shows that the default
    // initialiser reaches it. The configuration is disabled because start was given false.
    const auto held = UsageAnalyticsClient::shared().configuration();
    QVERIFY(held);
    QCOMPARE(held->appID, QStringLiteral("tarnova-test"));
    QVERIFY(held->analyticsDisabled);
    adapter.setAnalyticsEnabled(true);
    // Asks the client again after the switch, so the change must have reached the configuration it
    // holds.
    QVERIFY(!UsageAnalyticsClient::shared().configuration()->analyticsDisabled);
}

// Supplies main with an application object, which the event loop behind the collector needs. The
// include after it brings in the generated meta-object code, required because the Q_OBJECT class
// is declared in a source file.
QTEST_MAIN(tst_Analytics)
#include "tst_Analytics.moc"
