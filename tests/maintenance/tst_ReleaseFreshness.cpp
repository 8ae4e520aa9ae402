/*
 * Two halves of telling whether something installed is behind its latest release are exercised
 * here. The pure half takes version strings, tags and times and is driven by data tables and a
 * clock moved by hand. The other half, LatestReleaseChecker, asks servers started inside the tests
 * on the loopback address, so results don't depend on the real service. An empty optional runs
 * through both: a request that fails, stalls or outgrows its limits gives no tag, and a comparison
 * without a usable version or tag gives unknown instead of claiming an update.
 */
#include "maintenance/LatestReleaseChecker.h"
#include "maintenance/ReleaseFreshness.h"

#include "support/UserDefaults.h"

#include "EndlessBodyServer.h"
#include "FileTree.h"
#include "LoopbackHttpServer.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;
using namespace std::chrono_literals;

using OptionalBool = std::optional<bool>;
using OptionalString = std::optional<QString>;
using Response = LoopbackHttpServer::Response;
// The data tables keep their cells by meta-type, so the types used as columns are declared here.
// The macro specialises a Qt template and so has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(OptionalBool)
Q_DECLARE_METATYPE(OptionalString)
Q_DECLARE_METATYPE(Freshness)
Q_DECLARE_METATYPE(ResponseLimits)
Q_DECLARE_METATYPE(EndlessBodyServer::Body)

namespace tarnova {
// QCOMPARE finds this overload through the namespace of Freshness and prints its text when two
// values differ. QTest frees the result with delete[], so both branches must return memory
// allocated with new[], as qstrdup and QTest::toString do; a plain literal would crash there.
char* toString(const Freshness& freshness)
{
    // The tag is part of the text, so two updates that differ only in their tag can be told apart
    // in a failure.
    if (const auto* update = std::get_if<Freshness::UpdateAvailable>(&freshness.value))
        return QTest::toString(QStringLiteral("updateAvailable(%1)").arg(update->latestTag));
    return qstrdup(std::holds_alternative<Freshness::Current>(freshness.value) ? "current" : "unknown");
}
} // namespace tarnova

namespace {

// The paths under which the loopback server answers. They must match what the checker builds from
// owner and name exactly, or the handlers are never reached.
const QString brewRelease = QStringLiteral("/repos/Homebrew/brew/releases/latest");
const QString collectionRelease = QStringLiteral("/repos/vorlance-makers/Vorlance/releases/latest");

Response json(const QByteArray& body, int status = 200)
{
    return {status, body, {{"Content-Type", "application/json"}}};
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills the table, and the slot without that
// ending then runs once for each row.
class tst_ReleaseFreshness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareVersions_data();
    void compareVersions();
    void brewFreshness_data();
    void brewFreshness();
    void collectionFreshness_data();
    void collectionFreshness();
    void throttle();
    void latestTagsFromTheServer();
    void failedRequestsGiveNoTag_data();
    void failedRequestsGiveNoTag();
    void stalledRequestTimesOut();
    void endlessAnswerGivesNoTag_data();
    void endlessAnswerGivesNoTag();
    void namesThatWouldChangeThePathAskNothing();
    void sourcesComeFromTheSettings();
};

void tst_ReleaseFreshness::compareVersions_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("latest");
    // Three outcomes: true for current, false for older, and empty where the two can't be
    // compared.
    QTest::addColumn<OptionalBool>("current");

    QTest::newRow("older") << "4.6.1" << "4.6.2" << OptionalBool(false);
    QTest::newRow("older, tag with v") << "4.6.1" << "v4.6.2" << OptionalBool(false);
    // The commit count and hash after the tag must not spoil the reading: a build 23 commits past
    // 4.6.1 is at least 4.6.1.
    QTest::newRow("git-describe version") << "4.6.1-23-gabcdef" << "4.6.1" << OptionalBool(true);
    QTest::newRow("real git-describe version") << "5.0.14-37-g3583022" << "5.0.14" << OptionalBool(true);
    // Compared as text, "4.10.0" would sort before "4.9.3" and read as outdated; as numbers, 10 is
    // greater than 9.
    QTest::newRow("numbers, not text") << "4.10.0" << "4.9.3" << OptionalBool(true);
    QTest::newRow("missing places are 0") << "4.6" << "4.6.0" << OptionalBool(true);
    QTest::newRow("newer than latest") << "4.7.0" << "4.6.9" << OptionalBool(true);
    // One unreadable piece leaves the whole comparison without an answer. False here would be
    // shown to the user as an update.
    QTest::newRow("a piece with letters") << "4.6.1rc" << "4.6.1" << OptionalBool();
    QTest::newRow("a word") << "4.6.1" << "latest" << OptionalBool();
    QTest::newRow("no git checkout") << ">=4.3.0" << "4.6.1" << OptionalBool();
    QTest::newRow("upper-case V is no prefix") << "4.6.1" << "V4.6.2" << OptionalBool();
    QTest::newRow("empty") << "" << "4.6.1" << OptionalBool();
    // The pieces left are 4 and 6, equal to the tag. Counting the empty one as 0 would give 4.0.6,
    // which is older than 4.6.
    QTest::newRow("empty pieces are dropped") << "4..6" << "4.6" << OptionalBool(true);
    // Cutting at the first hyphen would leave an empty text, for which the "empty" row expects no
    // answer, so the digits after a leading hyphen have to count.
    QTest::newRow("leading hyphen") << "-4.6.2" << "4.6.2" << OptionalBool(true);
    // Twenty nines exceed even an unsigned 64-bit number, about 1.8e19. The piece must count as
    // unreadable, not wrap round to some smaller number.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << "1" << OptionalBool();
}

void tst_ReleaseFreshness::compareVersions()
{
    QFETCH(QString, installed);
    QFETCH(QString, latest);
    QFETCH(OptionalBool, current);
    QCOMPARE(compareReleaseVersions(installed, latest), current);
}

void tst_ReleaseFreshness::brewFreshness_data()
{
    QTest::addColumn<OptionalString>("version");
    QTest::addColumn<OptionalString>("tag");
    QTest::addColumn<Freshness>("freshness");

    QTest::newRow("update") << OptionalString("4.6.1") << OptionalString("4.6.2")
                            << Freshness::updateAvailable(QStringLiteral("4.6.2"));
    // The tag handed on has lost its "v", so the expected value is the same as in the row before.
    QTest::newRow("update, tag normalised") << OptionalString("4.6.1") << OptionalString("v4.6.2")
                                            << Freshness::updateAvailable(QStringLiteral("4.6.2"));
    QTest::newRow("current") << OptionalString("4.6.1-23-gabcdef") << OptionalString("4.6.1") << Freshness::current();
    QTest::newRow("unreadable") << OptionalString("4.6.1rc") << OptionalString("4.6.1") << Freshness::unknown();
    QTest::newRow("no version read") << OptionalString() << OptionalString("4.6.1") << Freshness::unknown();
    QTest::newRow("no tag cached") << OptionalString("4.6.1") << OptionalString() << Freshness::unknown();
}

void tst_ReleaseFreshness::brewFreshness()
{
    QFETCH(OptionalString, version);
    QFETCH(OptionalString, tag);
    QFETCH(Freshness, freshness);
    // The namespace is needed: inside the class the bare name finds the test slot, which takes no
    // arguments.
    QCOMPARE(tarnova::brewFreshness(version, tag), freshness);
}

void tst_ReleaseFreshness::collectionFreshness_data()
{
    QTest::addColumn<OptionalString>("loaded");
    QTest::addColumn<OptionalString>("latest");
    QTest::addColumn<Freshness>("freshness");

    // A leading "v" on one side only doesn't make two tags differ.
    QTest::newRow("same release") << OptionalString("v2024.05.01") << OptionalString("2024.05.01")
                                  << Freshness::current();
    QTest::newRow("newer release") << OptionalString("v2024.05.01") << OptionalString("2024.06.01")
                                   << Freshness::updateAvailable(QStringLiteral("2024.06.01"));
    // Only equality counts: loaded metadata newer than the cached tag still reads as an update.
    QTest::newRow("loaded is newer") << OptionalString("2024.07.01") << OptionalString("v2024.06.01")
                                     << Freshness::updateAvailable(QStringLiteral("2024.06.01"));
    QTest::newRow("nothing loaded") << OptionalString() << OptionalString("2024.05.01") << Freshness::unknown();
    QTest::newRow("nothing cached") << OptionalString("2024.05.01") << OptionalString() << Freshness::unknown();
}

void tst_ReleaseFreshness::collectionFreshness()
{
    QFETCH(OptionalString, loaded);
    QFETCH(OptionalString, latest);
    QFETCH(Freshness, freshness);
    QCOMPARE(tarnova::collectionFreshness(loaded, latest), freshness);
}

void tst_ReleaseFreshness::throttle()
{
    // The clock stands still unless advanced, so the limit of one hour can be tested to the
    // second.
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    QVERIFY(releaseCheckDue(std::nullopt, false, clock.now())); // never checked

    const QDateTime checked = clock.now();
    clock.advance(600);
    QVERIFY(!releaseCheckDue(checked, false, clock.now()));
    // The same moment that was too early above is due once the check is forced.
    QVERIFY(releaseCheckDue(checked, true, clock.now()));
    // Brings the time since the check to 600 + 2999 = 3599 seconds, the last one that is too
    // early. The next step reaches 3600, which is already due.
    clock.advance(3600 - 600 - 1);
    QVERIFY(!releaseCheckDue(checked, false, clock.now()));
    clock.advance(1);
    QVERIFY(releaseCheckDue(checked, false, clock.now()));
    // A clock set back: the check counts as recent.
    QVERIFY(!releaseCheckDue(clock.now().addSecs(7200), false, clock.now()));
}

void tst_ReleaseFreshness::latestTagsFromTheServer()
{
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    QList<QByteArray> accepts;
    QList<QByteArray> credentials;
    const auto answer = [&](const QByteArray& body) {
        // The body is copied because the parameter is gone by the time a request arrives; the two
        // lists are locals of the test and are captured by reference.
        return [&, body](const QHttpServerRequest& request) {
            accepts.append(request.value("Accept"));
            credentials.append(request.value("Authorization"));
            return json(body);
        };
    };
    server.setHandler(brewRelease, answer(R"({"tag_name":"4.6.2","name":"4.6.2","draft":false})"));
    server.setHandler(collectionRelease, answer(R"({"tag_name":"v2024.05.01","assets":[]})"));

    LatestReleaseChecker checker(nullptr, server.baseUrl());
    QCOMPARE(waitForTask(checker.latestTag(QStringLiteral("Homebrew"), QStringLiteral("brew"))),
             OptionalString(QStringLiteral("4.6.2")));
    // The tag as the release carries it; normalising is the comparison's business.
    QCOMPARE(waitForTask(checker.latestTag(QStringLiteral("vorlance-makers"), QStringLiteral("Vorlance"))),
             OptionalString(QStringLiteral("v2024.05.01")));
    // Two entries also show that each tag took a single request.
    QCOMPARE(accepts, (QList<QByteArray>{"application/vnd.github+json", "application/vnd.github+json"}));
    // A missing header reads as an empty value, so this holds only if no credentials went out with
    // either request.
    QCOMPARE(credentials, (QList<QByteArray>{QByteArray(), QByteArray()}));
}

void tst_ReleaseFreshness::failedRequestsGiveNoTag_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("403 rate limit") << 403 << QByteArray(R"({"message":"API rate limit exceeded"})");
    QTest::newRow("404 no release") << 404 << QByteArray(R"({"message":"Not Found"})");
    // The closing brace is missing: the tag can be read by eye, but a document that doesn't parse
    // must not yield it.
    QTest::newRow("bad JSON") << 200 << QByteArray(R"({"tag_name":"4.6.2")");
    QTest::newRow("no tag_name") << 200 << QByteArray(R"({"name":"4.6.2"})");
    QTest::newRow("tag_name not a string") << 200 << QByteArray(R"({"tag_name":462})");
    // The right object inside an array still isn't a release.
    QTest::newRow("an array") << 200 << QByteArray(R"([{"tag_name":"4.6.2"}])");
}

void tst_ReleaseFreshness::failedRequestsGiveNoTag()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server;
    server.setRoute(brewRelease, json(body, status));
    LatestReleaseChecker checker(nullptr, server.baseUrl());
    QCOMPARE(waitForTask(checker.latestTag(QStringLiteral("Homebrew"), QStringLiteral("brew"))), OptionalString());
    // The request did arrive, so the missing tag comes from the answer, and a failure isn't tried
    // again.
    QCOMPARE(server.requestCount(brewRelease), 1);
}

void tst_ReleaseFreshness::stalledRequestTimesOut()
{
    // Accepts the connection and never answers.
    QTcpServer silent;
    // The system completes connections to a listening socket by itself, so the client connects,
    // sends its request and then waits in vain.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // A short timeout keeps the test quick; the default it replaces is checked below.
    LatestReleaseChecker checker(nullptr, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), 200ms);
    QCOMPARE(waitForTask(checker.latestTag(QStringLiteral("Homebrew"), QStringLiteral("brew"))), OptionalString());
    QCOMPARE(LatestReleaseChecker::defaultTimeout, 10s);
}

void tst_ReleaseFreshness::endlessAnswerGivesNoTag_data()
{
    QTest::addColumn<EndlessBodyServer::Body>("body");
    QTest::addColumn<ResponseLimits>("limits");
    // The flood and the bomb outgrow the cap long before their total time;
    // the drip never lacks progress long enough for the transfer timeout and
    // never grows.
    QTest::newRow("endless body") << EndlessBodyServer::Body::flood << ResponseLimits{64 * 1024, 10min};
    QTest::newRow("gzip bomb") << EndlessBodyServer::Body::gzipBomb << ResponseLimits{64 * 1024, 10min};
    // Single bytes stay far below 1 MiB, so only the total time of 300 ms can end this one.
    QTest::newRow("a byte at a time") << EndlessBodyServer::Body::drip << ResponseLimits{1024 * 1024, 300ms};
}

void tst_ReleaseFreshness::endlessAnswerGivesNoTag()
{
    QFETCH(EndlessBodyServer::Body, body);
    QFETCH(ResponseLimits, limits);
    EndlessBodyServer endless(body);
    // The 10 s timeout is far longer than the drip's 300 ms, so it can't be what ends that row.
    LatestReleaseChecker checker(nullptr, endless.baseUrl(), 10s, limits);
    QCOMPARE(waitForTask(checker.latestTag(QStringLiteral("Homebrew"), QStringLiteral("brew"))), OptionalString());
    // Bytes did flow, so the empty result isn't just a failed connection.
    QVERIFY(endless.bytesSent() > 0);
    QCOMPARE(endless.connections(), 1);
    QCOMPARE(LatestReleaseChecker::defaultLimits, (ResponseLimits{1024 * 1024, 30s}));
}

void tst_ReleaseFreshness::namesThatWouldChangeThePathAskNothing()
{
    LoopbackHttpServer server;
    LatestReleaseChecker checker(nullptr, server.baseUrl());
    // Put into the path as they are, these would climb a level, add a segment, start a query or
    // leave a segment empty.
    for (const QString& owner : {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("x?y"), QString()})
        QCOMPARE(waitForTask(checker.latestTag(owner, QStringLiteral("brew"))), OptionalString());
    // An ordinary owner and name still give an address, so the refusals above are down to the
    // names.
    QCOMPARE(checker.releaseAddress(QStringLiteral("Homebrew"), QStringLiteral("brew")),
             std::optional<QUrl>(server.url(brewRelease)));
}

void tst_ReleaseFreshness::sourcesComeFromTheSettings()
{
    ScopedStandardDefaults defaults;
    // Read before anything is set below, so these are the values that hold without settings.
    QCOMPARE(ReleaseSources::gitHubAPIBaseURL(), QUrl(QStringLiteral("https://api.github.com")));
    QCOMPARE(ReleaseSources::metadataAccount(), OptionalString());

    LoopbackHttpServer server;
    server.setRoute(brewRelease, json(R"({"tag_name":"4.6.2"})"));
    // The added slash must not end up doubled before the path: the server's route has a single
    // one, and the tag below arrives only if that route is hit.
    UserDefaults::standard().setValue(ReleaseSources::gitHubAPIBaseURLKey, server.baseUrl().toString() + u'/');
    UserDefaults::standard().setValue(ReleaseSources::metadataAccountKey, QStringLiteral("vorlance-makers"));
    // Built without an address and after the settings are written, so it can reach the loopback
    // server only through them.
    LatestReleaseChecker checker;
    QCOMPARE(waitForTask(checker.latestTag(QStringLiteral("Homebrew"), QStringLiteral("brew"))),
             OptionalString(QStringLiteral("4.6.2")));
    QCOMPARE(ReleaseSources::metadataAccount(), OptionalString(QStringLiteral("vorlance-makers")));
}

// Runs the tests under a QCoreApplication: the sockets need its event loop, but nothing here needs
// a display.
QTEST_GUILESS_MAIN(tst_ReleaseFreshness)
#include "tst_ReleaseFreshness.moc"
