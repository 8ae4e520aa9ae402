/*
 * Runs the updater against servers on the loopback address and checks its outcomes, signals,
 * opened pages and stored defaults. init() gives each test its own defaults, server and clock, and
 * stores the feed address in the defaults, where the updater looks it up for each check; a test
 * may therefore change the feed between checks. Pages go to a recorder that appends to a list in
 * the test object. An updater has to be started before it will check. Since its lasting state
 * lives in the defaults, a second updater made within a test stands for a restarted program.
 */
#include "views/settings/SystemSoftwareUpdater.h"

#include "support/UserDefaults.h"

#include "EndlessBodyServer.h"
#include "FileTree.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace tarnova;
using Response = tarnova::test::LoopbackHttpServer::Response;

// These types are columns of the data tables, which store their values as QVariant.
Q_DECLARE_METATYPE(tarnova::UpdateCheckOutcome)
Q_DECLARE_METATYPE(tarnova::ResponseLimits)
Q_DECLARE_METATYPE(tarnova::test::EndlessBodyServer::Body)

namespace {

// The version that releases are compared with: a feed has to offer more than 1.4.0 to count as an
// update.
const QString runningVersion = QStringLiteral("1.4.0");
const QString releasePage = QStringLiteral("https://github.com/tarnova/tarnova/releases/tag/v1.5.0");

// Builds the answer of a feed for one tag. The page address is the same for every tag, so tests
// with several versions tell openings apart by their number, not by their address.
QByteArray release(const QString& tag)
{
    return QStringLiteral(R"({"tag_name":"%1","html_url":"%2","draft":false,"prerelease":false})")
        .arg(tag, releasePage)
        .toUtf8();
}

// Records the pages it is asked to show instead of starting a browser.
class PageRecorder final : public WebPageOpening {
public:
    explicit PageRecorder(QList<QUrl>& pages) : pages_(pages) {}
    void openWebPage(const QUrl& address) override { pages_.append(address); }

private:
    // Borrowed, not owned: the list has to outlive the updater that holds this recorder.
    QList<QUrl>& pages_;
};

} // namespace

class tst_SystemSoftwareUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void stalledFeedEndsAtTheTimeLimit();
    void endlessFeedEndsAtItsLimit_data();
    void endlessFeedEndsAtItsLimit();
    void withoutFeedNothingIsRequested();
    void feedAddressMustBeSafe();
    void backgroundChecksAnnounceAVersionOnce();
    void nothingBeforeStart();
    void automaticChecksFollowTheSetting();

private:
    // The defaults keep time out of the way: with a day between automatic checks, none falls into
    // a running test. Tests about time limits or the schedule pass their own values.
    std::unique_ptr<SystemSoftwareUpdater> makeUpdater(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                                       std::chrono::milliseconds interval = std::chrono::hours(24),
                                                       ResponseLimits limits = SoftwareUpdateOptions().responseLimits);
    // Starts a check and waits until the updater may check again.
    void checkAndWait(SystemSoftwareUpdater& updater, bool userInitiated = true);
    // Goes through the defaults, so it also takes effect for an updater that already exists.
    void setFeed(const QString& address) { UserDefaults::standard().setValue(SystemSoftwareUpdater::feedURLKey, address); }

    std::unique_ptr<test::ScopedStandardDefaults> defaults_;
    std::unique_ptr<test::LoopbackHttpServer> server_;
    // Handed to each updater through its options, so that check dates can be compared exactly
    // instead of within a tolerance.
    std::unique_ptr<test::ManualClock> clock_;
    QList<QUrl> opened_;
};

void tst_SystemSoftwareUpdater::init()
{
    // Comes first, because setFeed() below writes to the standard defaults and must find the
    // scoped ones in place. The server has to be listening before its address can be stored.
    defaults_ = std::make_unique<test::ScopedStandardDefaults>();
    server_ = std::make_unique<test::LoopbackHttpServer>();
    QVERIFY(server_->isListening());
    clock_ = std::make_unique<test::ManualClock>(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    opened_.clear();
    setFeed(server_->url(QStringLiteral("/latest")).toString());
}

void tst_SystemSoftwareUpdater::cleanup()
{
    server_.reset();
    defaults_.reset();
}

std::unique_ptr<SystemSoftwareUpdater> tst_SystemSoftwareUpdater::makeUpdater(std::chrono::milliseconds timeout,
                                                                              std::chrono::milliseconds interval,
                                                                              ResponseLimits limits)
{
    return std::make_unique<SystemSoftwareUpdater>(std::make_unique<PageRecorder>(opened_),
                                                   SoftwareUpdateOptions{runningVersion, timeout, interval,
                                                                         clock_->clock(), limits});
}

void tst_SystemSoftwareUpdater::checkAndWait(SystemSoftwareUpdater& updater, bool userInitiated)
{
    // A failing check in here returns only from this helper; the calling test goes on to its own
    // checks.
    QVERIFY(updater.canCheckForUpdates());
    if (userInitiated)
        updater.checkForUpdates();
    else
        updater.checkForUpdatesInBackground();
    // Runs the event loop until the check is over, for five seconds at most by default. It relies
    // on canCheckForUpdates() turning false before the call above returns; otherwise the wait
    // would end at once.
    QTRY_VERIFY(updater.canCheckForUpdates());
    QVERIFY(!updater.sessionInProgress());
}

void tst_SystemSoftwareUpdater::checks_data()
{
    QTest::addColumn<QList<Response>>("answers");
    QTest::addColumn<UpdateCheckOutcome>("expected");
    const auto json = [](const QString& tag) { return QList<Response>{{200, release(tag), {}}}; };
    const UpdateCheckOutcome malformed = UpdateCheckFailed{UpdateCheckFailure::malformedFeed};
    QTest::newRow("newer") << json("v1.5.0") << UpdateCheckOutcome(UpdateAvailable{"1.5.0", QUrl(releasePage)});
    QTest::newRow("newer by a place") << json("v1.4.0.1")
                                      << UpdateCheckOutcome(UpdateAvailable{"1.4.0.1", QUrl(releasePage)});
    // A missing place counts as zero, so 1.4 equals 1.4.0. The outcome keeps the version as the
    // tag spells it, without the leading v.
    QTest::newRow("same") << json("v1.4") << UpdateCheckOutcome(UpToDate{"1.4"});
    QTest::newRow("older") << json("v1.3.9") << UpdateCheckOutcome(UpToDate{"1.3.9"});
    QTest::newRow("malformed JSON") << QList<Response>{{200, "{\"tag_name\": \"v1.5", {}}} << malformed;
    // Valid JSON without the fields of a release is reported in the same way as JSON that breaks
    // off.
    QTest::newRow("not a release") << QList<Response>{{200, R"({"message":"Moved"})", {}}} << malformed;
    // The status decides before the body is judged: the JSON here would otherwise count as a
    // malformed feed. The outcome carries the code.
    QTest::newRow("not found") << QList<Response>{{404, R"({"message":"Not Found"})", {}}}
                               << UpdateCheckOutcome(UpdateCheckFailed{UpdateCheckFailure::httpStatus, 404});
    QTest::newRow("server error") << QList<Response>{{500, {}, {}}}
                                  << UpdateCheckOutcome(UpdateCheckFailed{UpdateCheckFailure::httpStatus, 500});
}

void tst_SystemSoftwareUpdater::checks()
{
    QFETCH(QList<Response>, answers);
    QFETCH(UpdateCheckOutcome, expected);
    QByteArray accept;
    // The handler refers to locals of this function, so it must not be called once the function
    // has returned.
    server_->setHandler(QStringLiteral("/latest"), [&](const QHttpServerRequest& request) {
        accept = request.value("Accept");
        return answers.constFirst();
    });

    const auto updater = makeUpdater();
    QSignalSpy found(updater.get(), &SoftwareUpdater::updateFound);
    QSignalSpy dates(updater.get(), &SoftwareUpdater::lastUpdateCheckDateChanged);
    updater->startUpdater();
    checkAndWait(*updater);

    QCOMPARE(server_->requestCount(QStringLiteral("/latest")), 1);
    QCOMPARE(accept, QByteArray("application/vnd.github+json"));
    QCOMPARE(updater->lastCheckOutcome(), expected);
    QVERIFY(!statusText(expected).isEmpty());
    const bool newer = std::holds_alternative<UpdateAvailable>(expected);
    // The user asked for this check, yet a page is opened only for a newer version, and the signal
    // follows the same rule.
    QCOMPARE(opened_, newer ? QList<QUrl>{QUrl(releasePage)} : QList<QUrl>{});
    QCOMPARE(found.size(), newer ? 1 : 0);
    // Every answered request counts as a check, and the date outlives the process.
    QCOMPARE(updater->lastUpdateCheckDate(), clock_->now());
    QCOMPARE(dates.size(), 1);
    QCOMPARE(UserDefaults::standard().dateValue(SystemSoftwareUpdater::lastCheckDateKey), clock_->now());
    // A new updater that has made no request reads the date back from the defaults.
    QCOMPARE(makeUpdater()->lastUpdateCheckDate(), clock_->now());
}

void tst_SystemSoftwareUpdater::stalledFeedEndsAtTheTimeLimit()
{
    // Takes the request and never answers.
    QTcpServer stalled;
    QVERIFY(stalled.listen(QHostAddress::LocalHost));
    // Guarded pointers, because a socket may be deleted while it is still listed here; its entry
    // then turns null.
    QList<QPointer<QTcpSocket>> held;
    connect(&stalled, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = stalled.nextPendingConnection())
            held.append(socket);
    });
    setFeed(QStringLiteral("http://127.0.0.1:%1/latest").arg(stalled.serverPort()));

    // Well below the five seconds that checkAndWait() waits, so it is the updater's own limit that
    // ends the check.
    const auto updater = makeUpdater(std::chrono::milliseconds(200));
    updater->startUpdater();
    checkAndWait(*updater);
    QCOMPARE(held.size(), 1);
    // Running out of time is reported as an unreachable feed, and no page is opened.
    QCOMPARE(updater->lastCheckOutcome(), UpdateCheckOutcome(UpdateCheckFailed{UpdateCheckFailure::unreachable}));
    QVERIFY(opened_.isEmpty());

    // An updater that goes away in the middle of a check leaves nothing behind that could fire.
    auto leaving = makeUpdater();
    leaving->startUpdater();
    leaving->checkForUpdates();
    // The connection has to arrive first; otherwise the updater would be destroyed before its
    // request was under way.
    QTRY_COMPARE(held.size(), 2);
    leaving.reset();
    QTRY_VERIFY(!held.last() || held.last()->state() == QAbstractSocket::UnconnectedState);
}

void tst_SystemSoftwareUpdater::endlessFeedEndsAtItsLimit_data()
{
    using Body = test::EndlessBodyServer::Body;
    QTest::addColumn<Body>("body");
    QTest::addColumn<ResponseLimits>("limits");
    QTest::addColumn<UpdateCheckOutcome>("expected");
    // The flood and the bomb outgrow the cap long before their total time;
    // the drip never lacks progress long enough for the transfer timeout and
    // never grows.
    QTest::newRow("endless body") << Body::flood << ResponseLimits{64 * 1024, std::chrono::minutes(10)}
                                  << UpdateCheckOutcome(UpdateCheckFailed{UpdateCheckFailure::malformedFeed});
    // The cap has to hold for the unpacked data, since a small compressed body can grow to many
    // times its size.
    QTest::newRow("gzip bomb") << Body::gzipBomb << ResponseLimits{64 * 1024, std::chrono::minutes(10)}
                               << UpdateCheckOutcome(UpdateCheckFailed{UpdateCheckFailure::malformedFeed});
    QTest::newRow("a byte at a time") << Body::drip << ResponseLimits{1024 * 1024, std::chrono::milliseconds(300)}
                                      << UpdateCheckOutcome(UpdateCheckFailed{UpdateCheckFailure::unreachable});
}

void tst_SystemSoftwareUpdater::endlessFeedEndsAtItsLimit()
{
    QFETCH(test::EndlessBodyServer::Body, body);
    QFETCH(ResponseLimits, limits);
    QFETCH(UpdateCheckOutcome, expected);
    test::EndlessBodyServer endless(body);
    setFeed(endless.baseUrl().toString() + QStringLiteral("/latest"));

    // The transfer timeout stays at ten seconds, far above the 300 milliseconds of the drip row,
    // so it cannot be what ends that check.
    const auto updater = makeUpdater(std::chrono::seconds(10), std::chrono::hours(24), limits);
    QSignalSpy found(updater.get(), &SoftwareUpdater::updateFound);
    updater->startUpdater();
    checkAndWait(*updater);
    QCOMPARE(updater->lastCheckOutcome(), expected);
    QVERIFY(endless.bytesSent() > 0);
    // Fails as any unanswered check does: nothing announced or kept, and the next check asks again.
    QCOMPARE(found.size(), 0);
    QVERIFY(opened_.isEmpty());
    // Had a version been stored as announced here, later background checks would stay silent about
    // it.
    QCOMPARE(UserDefaults::standard().stringValue(SystemSoftwareUpdater::announcedVersionKey), std::nullopt);
    checkAndWait(*updater);
    // Two connections for two checks: the first failure neither blocks the second check nor is
    // answered from memory.
    QCOMPARE(endless.connections(), 2);
    QCOMPARE(updater->lastCheckOutcome(), expected);
}

void tst_SystemSoftwareUpdater::withoutFeedNothingIsRequested()
{
    // init() has stored an address, so it has to be removed to get the state of a program without
    // a feed.
    UserDefaults::standard().remove(SystemSoftwareUpdater::feedURLKey);
    const auto updater = makeUpdater();
    QSignalSpy canCheck(updater.get(), &SoftwareUpdater::canCheckForUpdatesChanged);
    updater->startUpdater();
    updater->checkForUpdates();
    // Over before the call returns, yet seen to start and end.
    QVERIFY(updater->canCheckForUpdates());
    // One change comes from the start, one from the beginning of the check and one from its end.
    QCOMPARE(canCheck.size(), 3);
    QCOMPARE(updater->lastCheckOutcome(), UpdateCheckOutcome(NoReleaseFeed{}));
    // Only an answered request sets the date, and here none was sent.
    QCOMPARE(updater->lastUpdateCheckDate(), std::nullopt);

    // An address made of blanks counts as no address, not as a bad one.
    setFeed(QStringLiteral("   "));
    updater->checkForUpdatesInBackground();
    QCOMPARE(updater->lastCheckOutcome(), UpdateCheckOutcome(NoReleaseFeed{}));
    QCOMPARE(server_->requestCount(QStringLiteral("/latest")), 0);
}

void tst_SystemSoftwareUpdater::feedAddressMustBeSafe()
{
    const UpdateCheckOutcome refused = UpdateCheckFailed{UpdateCheckFailure::feedAddressNotAllowed};
    const auto updater = makeUpdater();
    updater->startUpdater();

    // Plain HTTP is accepted on loopback, as the other tests rely on, but refused for any other
    // host. Names under .invalid never resolve, so no real host is involved.
    setFeed(QStringLiteral("http://example.invalid/latest"));
    checkAndWait(*updater);
    QCOMPARE(updater->lastCheckOutcome(), refused);
    QCOMPARE(updater->lastUpdateCheckDate(), std::nullopt);

    // A redirect is held to the same rule: one on loopback is followed, one off it is not.
    setFeed(server_->url(QStringLiteral("/moved")).toString());
    // The target is relative and has to be resolved against the address of /moved, which keeps it
    // on loopback.
    server_->setRoute(QStringLiteral("/moved"), Response{301, {}, {{"Location", "/latest"}}});
    server_->setRoute(QStringLiteral("/latest"), Response{200, release("v1.5.0"), {}});
    checkAndWait(*updater);
    QCOMPARE(updater->lastCheckOutcome(), UpdateCheckOutcome(UpdateAvailable{"1.5.0", QUrl(releasePage)}));

    // The feed address itself is unchanged and still allowed; only the target of the redirect
    // breaks the rule.
    server_->setRoute(QStringLiteral("/moved"), Response{302, {}, {{"Location", "http://example.invalid/latest"}}});
    checkAndWait(*updater);
    QCOMPARE(updater->lastCheckOutcome(), refused);
    // The one request stems from the redirect that was followed; the refused one added none.
    QCOMPARE(server_->requestCount(QStringLiteral("/latest")), 1);
}

void tst_SystemSoftwareUpdater::backgroundChecksAnnounceAVersionOnce()
{
    server_->setRoute(QStringLiteral("/latest"), Response{200, release("v1.5.0"), {}});
    const auto updater = makeUpdater();
    QSignalSpy found(updater.get(), &SoftwareUpdater::updateFound);
    updater->startUpdater();

    checkAndWait(*updater, false);
    QCOMPARE(opened_.size(), 1);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst().at(0).toString(), QStringLiteral("1.5.0"));

    // The same version is found again, but it is stored in the defaults as announced, so no page
    // opens. That holds for the second updater as well, which shares those defaults.
    checkAndWait(*updater, false);
    const auto afterRestart = makeUpdater();
    afterRestart->startUpdater();
    checkAndWait(*afterRestart, false);
    // Both updaters record into the same list, so one entry covers all three background checks.
    QCOMPARE(opened_.size(), 1);
    // Staying silent does not change the outcome: the update is still reported as available.
    QCOMPARE(updater->lastCheckOutcome(), UpdateCheckOutcome(UpdateAvailable{"1.5.0", QUrl(releasePage)}));

    // Asking is always answered with the page.
    checkAndWait(*updater);
    QCOMPARE(opened_.size(), 2);

    // Only the version announced last is held back; 1.6.0 differs from it and opens the third
    // page.
    server_->setRoute(QStringLiteral("/latest"), Response{200, release("v1.6.0"), {}});
    checkAndWait(*updater, false);
    QCOMPARE(opened_.size(), 3);
}

void tst_SystemSoftwareUpdater::nothingBeforeStart()
{
    const auto updater = makeUpdater();
    QVERIFY(!updater->canCheckForUpdates());
    // Calls before the start are dropped, not queued: no outcome appears, and no request has been
    // made once the updater is started below.
    updater->checkForUpdates();
    updater->checkForUpdatesInBackground();
    QVERIFY(!updater->sessionInProgress());
    QCOMPARE(updater->lastCheckOutcome(), std::nullopt);

    QSignalSpy canCheck(updater.get(), &SoftwareUpdater::canCheckForUpdatesChanged);
    updater->startUpdater();
    // A second start has no effect, so the spy sees a single change.
    updater->startUpdater();
    QCOMPARE(canCheck.size(), 1);
    QVERIFY(updater->canCheckForUpdates());
    QCOMPARE(server_->requestCount(QStringLiteral("/latest")), 0);
}

void tst_SystemSoftwareUpdater::automaticChecksFollowTheSetting()
{
    // Offers the running version, so the repeated checks find nothing to announce.
    server_->setRoute(QStringLiteral("/latest"), Response{200, release("v1.4.0"), {}});
    // An interval of 20 milliseconds lets several automatic checks happen within the test.
    const auto updater = makeUpdater(std::chrono::seconds(10), std::chrono::milliseconds(20));
    QSignalSpy switched(updater.get(), &SoftwareUpdater::automaticallyChecksForUpdatesChanged);
    // With nothing stored, automatic checks are on, but they are scheduled only after the start.
    QVERIFY(updater->automaticallyChecksForUpdates());
    QVERIFY(!updater->isScheduled());

    updater->startUpdater();
    QVERIFY(updater->isScheduled());
    // One request could come from the start alone; a second shows that the schedule goes on after
    // a check.
    QTRY_VERIFY(server_->requestCount(QStringLiteral("/latest")) >= 2);

    updater->setAutomaticallyChecksForUpdates(false);
    // Setting the same value again must not emit the signal, so the count stays at one.
    updater->setAutomaticallyChecksForUpdates(false);
    QCOMPARE(switched.size(), 1);
    QVERIFY(!updater->isScheduled());
    QCOMPARE(UserDefaults::standard().boolValue(SystemSoftwareUpdater::automaticChecksKey), false);
    // The choice is stored, so a new updater begins with automatic checks off.
    QVERIFY(!makeUpdater()->automaticallyChecksForUpdates());

    // Switching back on in a started updater restores the schedule without another start.
    updater->setAutomaticallyChecksForUpdates(true);
    QCOMPARE(switched.size(), 2);
    QVERIFY(updater->isScheduled());
}

// No GUI application is needed, as pages go to the recorder and not to a browser.
QTEST_GUILESS_MAIN(tst_SystemSoftwareUpdater)
#include "tst_SystemSoftwareUpdater.moc"
