/*
 * Runs the Homebrew catalogue client against small HTTP servers on the loopback address and checks
 * what it returns, what error it ends with and how many requests it made. A test sets a route or
 * starts a misbehaving server, builds a client with a retry pause, timeout and size limits to
 * suit, and waits for the returned task; the outcome then holds a value or an exception. The retry
 * pause doubles as a check: where no retry may happen it is an hour, so an unwanted one shows as a
 * hang. Request and connection counts confirm the same from the server's side.
 */
#include "catalog/BrewAPIClient.h"
#include "catalog/RemoteSources.h"
#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include "BusyTurns.h"
#include "EndlessBodyServer.h"
#include "TaskWaiting.h"
#include "LoopbackHttpServer.h"
#include "ServerThread.h"
#include "StallingServer.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tarnova;
using test::EndlessBodyServer;
using test::LoopbackHttpServer;

Q_DECLARE_METATYPE(EndlessBodyServer::Body)

namespace {

using namespace std::chrono_literals;

const QString cataloguePath = QStringLiteral("/api/cask.json");
// Long enough that a test which waited for it would time out instead of passing.
constexpr std::chrono::milliseconds noRetryExpected = std::chrono::hours(1);

LoopbackHttpServer::Response ok(const QByteArray& body) { return {200, body, {{"Content-Type", "application/json"}}}; }
// The body is not JSON, so a client that decoded it before looking at the status would end with a
// DecodingError instead of an HTTPError.
LoopbackHttpServer::Response status(int code) { return {code, "<html>error</html>", {{"Content-Type", "text/html"}}}; }

QByteArray catalogue() { return test::readFixture(QStringLiteral("catalog/cask-current.json")); }

} // namespace

// A slot with the suffix _data fills the table for the slot of the same name, which then runs once
// per row.
class tst_BrewAPIClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fetchesTheCatalogue();
    void fetchesInstallCounts_data();
    void fetchesInstallCounts();
    void failures_data();
    void failures();
    void httpErrorText_data();
    void httpErrorText();
    void cancelDuringThePauseEndsIt();
    void cancelDuringTheTransferAbortsIt();
    void unreachableServer();
    void stalledTransferTimesOut_data();
    void stalledTransferTimesOut();
    void baseAddressFromTheDefaults();
    void endlessDocumentEndsAtItsLimit_data();
    void endlessDocumentEndsAtItsLimit();
    void oversizedAnswerEndsAtItsCapWhileTheCallerIsBusy_data();
    void oversizedAnswerEndsAtItsCapWhileTheCallerIsBusy();
    void documentAtItsCap_data();
    void documentAtItsCap();
    void largeDocumentArrivesWhole();

private:
    std::unique_ptr<LoopbackHttpServer> server_;
};

void tst_BrewAPIClient::init()
{
    // Qt Test calls this before each row as well as each plain test, so routes and request counts
    // start afresh every time.
    server_ = std::make_unique<LoopbackHttpServer>();
    QVERIFY(server_->isListening());
}

void tst_BrewAPIClient::cleanup()
{
    server_.reset();
}

void tst_BrewAPIClient::fetchesTheCatalogue()
{
    server_->setRoute(cataloguePath, ok(catalogue()));
    BrewAPIClient client(server_->baseUrl(), noRetryExpected);
    const auto outcome = test::awaitTask(client.fetchCasks());
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->size(), 4);
    QCOMPARE(outcome.value->at(1).token, QStringLiteral("1password"));
    QCOMPARE(server_->requestCount(cataloguePath), 1);
}

void tst_BrewAPIClient::fetchesInstallCounts_data()
{
    QTest::addColumn<AnalyticsPeriod>("period");
    QTest::addColumn<QString>("path");
    QTest::newRow("30 days") << AnalyticsPeriod::days30 << "/api/analytics/cask-install/30d.json";
    QTest::newRow("90 days") << AnalyticsPeriod::days90 << "/api/analytics/cask-install/90d.json";
    QTest::newRow("year") << AnalyticsPeriod::days365 << "/api/analytics/cask-install/365d.json";
}

void tst_BrewAPIClient::fetchesInstallCounts()
{
    QFETCH(AnalyticsPeriod, period);
    QFETCH(QString, path);
    // The same body serves the three periods: what tells them apart is the path, the only one with
    // a route.
    server_->setRoute(path, ok(test::readFixture(QStringLiteral("catalog/analytics-cask-install-30d.json"))));
    BrewAPIClient client(server_->baseUrl(), noRetryExpected);
    const auto outcome = test::awaitTask(client.fetchAnalytics(period));
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->items.at(0), (CaskAnalyticsItem{QStringLiteral("adoptopenjdk8"), QStringLiteral("27,231")}));
}

void tst_BrewAPIClient::failures_data()
{
    QTest::addColumn<QList<LoopbackHttpServer::Response>>("responses");
    QTest::addColumn<qint64>("retryDelayMs");
    QTest::addColumn<int>("httpStatus"); // 0: no HTTP error expected
    QTest::addColumn<QString>("decodingFailure");
    QTest::addColumn<int>("requests");

    const QByteArray body = catalogue();
    // An hour's pause, not none: a row that uses it must end without a retry, or the test runs
    // into its time limit.
    const qint64 noWait = noRetryExpected.count();
    QTest::newRow("404 at once") << QList{status(404)} << noWait << 404 << "" << 1;
    QTest::newRow("503 then 200") << QList{status(503), ok(body)} << qint64(0) << 0 << "" << 2;
    // The third response would succeed, so a client that tried more than twice would show up both
    // in the result and in the count.
    QTest::newRow("503 twice") << QList{status(503), status(503), ok(body)} << qint64(0) << 503 << "" << 2;
    // The retry's own answer decides the error: 404, not the 500 that came first.
    QTest::newRow("500 then 404") << QList{status(500), status(404)} << qint64(0) << 404 << "" << 2;
    // A body that cannot be decoded is not fetched again. The spare good answer would turn a
    // needless retry into a success.
    QTest::newRow("not JSON") << QList{ok("<html>maintenance</html>"), ok(body)} << noWait << 0 << "corrupted" << 1;
    QTest::newRow("truncated body") << QList{ok(body.left(body.size() / 2)), ok(body)} << noWait << 0 << "truncated"
                                    << 1;
}

void tst_BrewAPIClient::failures()
{
    QFETCH(QList<LoopbackHttpServer::Response>, responses);
    QFETCH(qint64, retryDelayMs);
    QFETCH(int, httpStatus);
    QFETCH(QString, decodingFailure);
    QFETCH(int, requests);

    server_->setRoute(cataloguePath, responses);
    BrewAPIClient client(server_->baseUrl(), std::chrono::milliseconds(retryDelayMs));
    const auto outcome = test::awaitTask(client.fetchCasks());

    QCOMPARE(server_->requestCount(cataloguePath), requests);
    // The row's columns pick one of three endings: a decoded catalogue, an HTTPError with the
    // given status, or a DecodingError.
    if (httpStatus == 0 && decodingFailure.isEmpty()) {
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 4);
        return;
    }
    QVERIFY(!outcome.value);
    if (httpStatus != 0) {
        const auto error = outcome.errorAs<BrewAPIClient::HTTPError>();
        QVERIFY(error);
        QCOMPARE(error->statusCode(), httpStatus);
        QCOMPARE(localizedDescription(*error), QStringLiteral("127.0.0.1 returned HTTP %1.").arg(httpStatus));
        return;
    }
    const auto error = outcome.errorAs<DecodingError>();
    QVERIFY(error);
    QCOMPARE(error->decodingCase(), DecodingError::Case::dataCorrupted);
    // Both decoding rows end as dataCorrupted; only the description tells them apart. Comparing
    // two truth values also requires that the HTML page is not reported as cut short.
    QCOMPARE(error->debugDescription().contains(QLatin1String("Unexpected end of file")),
             decodingFailure == QLatin1String("truncated"));
}

void tst_BrewAPIClient::httpErrorText_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    QTest::newRow("the public API") << "formulae.brew.sh" << "formulae.brew.sh returned HTTP 502.";
    QTest::newRow("a mirror the table does not name") << "mirror.example" << "mirror.example returned HTTP 502.";
}

void tst_BrewAPIClient::httpErrorText()
{
    QFETCH(QString, host);
    QFETCH(QString, text);
    const BrewAPIClient::HTTPError error(502, host);
    QCOMPARE(localizedDescription(error), text);
    QCOMPARE(error.code(), 502);

    // A translated table gives the translation.
    const LocalizationTable::Override table({{host + QStringLiteral(" returned HTTP %lld."),
                                              QStringLiteral("%lld von ") + host}});
    // The table's key is the text with the host filled in and the number left open. For
    // mirror.example, "mirror.example returned HTTP %lld." maps to "%lld von mirror.example", and
    // 502 gives "502 von mirror.example".
    QCOMPARE(localizedDescription(error), QStringLiteral("502 von ") + host);
}

void tst_BrewAPIClient::cancelDuringThePauseEndsIt()
{
    // The answer asks the client to hang up once it has read it: after the
    // hang-up the client holds the 503 and pauses before its retry, so the
    // cancel finds it in its pause (or on its way there, which ends the same).
    test::StallingServer server("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\n"
                                "Content-Length: 5\r\nConnection: close\r\n\r\nerror");
    CancellationToken token;
    BrewAPIClient client(server.url(), noRetryExpected);
    QCoro::Task<QList<Cask>> task = client.fetchCasks(token);
    // Waiting here also runs the event loop, without which the client could not get as far as its
    // pause.
    QTRY_COMPARE(server.hangUps(), 1);
    token.cancel();
    const auto outcome = test::awaitTask(std::move(task));
    QVERIFY(outcome.errorAs<CancellationError>());
    // Still one connection, so the cancel ended the fetch instead of starting the retry early.
    QCOMPARE(server.connections(), 1);
}

void tst_BrewAPIClient::cancelDuringTheTransferAbortsIt()
{
    server_->setRoute(cataloguePath, ok(catalogue()));
    CancellationToken token;
    BrewAPIClient client(server_->baseUrl(), noRetryExpected);
    QCoro::Task<QList<Cask>> task = client.fetchCasks(token);
    // The event loop has not turned since the request was made, so the cancel meets a fetch in
    // progress. It ends as a URLError, unlike a cancel during the pause, which ends as a
    // CancellationError.
    token.cancel();
    const auto outcome = test::awaitTask(std::move(task));
    const auto error = outcome.errorAs<URLError>();
    QVERIFY(error);
    QCOMPARE(error->code(), qint64(URLError::cancelled));
}

void tst_BrewAPIClient::unreachableServer()
{
    // Read before the reset, which leaves server_ null. Once the server is gone the address has no
    // listener and the connection is refused.
    const QUrl closed = server_->baseUrl();
    server_.reset();
    BrewAPIClient client(closed, noRetryExpected);
    const auto outcome = test::awaitTask(client.fetchCasks());
    const auto error = outcome.errorAs<URLError>();
    QVERIFY(error);
    QCOMPARE(error->code(), qint64(URLError::cannotConnectToHost));
}

void tst_BrewAPIClient::stalledTransferTimesOut_data()
{
    QTest::addColumn<QByteArray>("sentBeforeStalling");
    QTest::newRow("no answer at all") << QByteArray();
    // The headers announce the full length while only the first 1000 bytes of the body follow, so
    // the client is left waiting for the rest.
    QTest::newRow("headers and half the body")
        << test::StallingServer::okHeaders(catalogue().size(), "application/json") + catalogue().left(1000);
}

void tst_BrewAPIClient::stalledTransferTimesOut()
{
    QFETCH(QByteArray, sentBeforeStalling);
    test::StallingServer stalled(sentBeforeStalling);
    BrewAPIClient client(stalled.url(), noRetryExpected, 200ms);
    const auto outcome = test::awaitTask(client.fetchCasks());
    const auto error = outcome.errorAs<URLError>();
    QVERIFY(error);
    QCOMPARE(error->code(), qint64(URLError::timedOut));
    QCOMPARE(stalled.connections(), 1);
}

void tst_BrewAPIClient::baseAddressFromTheDefaults()
{
    const test::ScopedStandardDefaults defaults;
    // The stored address ends in a slash and the catalogue's path begins with one; the request
    // still has to arrive at /mirror/api/cask.json with a single slash between them.
    UserDefaults::standard().setValue(RemoteSources::homebrewAPIBaseURLKey,
                                      server_->baseUrl().toString() + QStringLiteral("/mirror/"));
    server_->setRoute(QStringLiteral("/mirror") + cataloguePath, ok(catalogue()));
    // Given no address, this client has to take it from the defaults, so the value must be stored
    // first.
    BrewAPIClient client;
    const auto outcome = test::awaitTask(client.fetchCasks());
    QVERIFY(outcome.value);
    QCOMPARE(server_->requestCount(QStringLiteral("/mirror") + cataloguePath), 1);
}

void tst_BrewAPIClient::endlessDocumentEndsAtItsLimit_data()
{
    QTest::addColumn<bool>("installCounts");
    QTest::addColumn<EndlessBodyServer::Body>("body");
    QTest::addColumn<qint64>("code");
    // Two documents with three bodies each make six rows. The first two bodies break the size cap;
    // the drip stays far below it and runs into the total time instead.
    for (const bool installCounts : {false, true}) {
        const char* document = installCounts ? "install counts" : "catalogue";
        QTest::addRow("%s, endless body", document)
            << installCounts << EndlessBodyServer::Body::flood << qint64(URLError::dataLengthExceedsMaximum);
        QTest::addRow("%s, gzip bomb", document)
            << installCounts << EndlessBodyServer::Body::gzipBomb << qint64(URLError::dataLengthExceedsMaximum);
        QTest::addRow("%s, a byte at a time", document)
            << installCounts << EndlessBodyServer::Body::drip << qint64(URLError::timedOut);
    }
}

void tst_BrewAPIClient::endlessDocumentEndsAtItsLimit()
{
    QFETCH(bool, installCounts);
    QFETCH(EndlessBodyServer::Body, body);
    QFETCH(qint64, code);
    EndlessBodyServer endless(body);
    // Small caps and short totals on the document asked for; the other keeps the defaults.
    BrewAPIDocumentLimits limits;
    (installCounts ? limits.installCounts : limits.catalogue) = {256 * 1024, 300ms};
    // The drip keeps delivering bytes, so the 10 s timeout is not what should stop it: the 300 ms
    // total is. The hour's pause again rules out a retry.
    BrewAPIClient client(endless.baseUrl(), noRetryExpected, 10s, limits);
    const std::exception_ptr failure = installCounts
        ? test::awaitTask(client.fetchAnalytics(AnalyticsPeriod::days30)).error
        : test::awaitTask(client.fetchCasks()).error;
    const auto error = test::exceptionAs<URLError>(failure);
    QVERIFY(error);
    QCOMPARE(error->code(), code);
    QVERIFY(!localizedDescription(*error).isEmpty());
    QCOMPARE(endless.connections(), 1);
}

void tst_BrewAPIClient::oversizedAnswerEndsAtItsCapWhileTheCallerIsBusy_data()
{
    QTest::addColumn<EndlessBodyServer::Body>("body");
    QTest::newRow("endless body") << EndlessBodyServer::Body::flood;
    QTest::newRow("gzip bomb") << EndlessBodyServer::Body::gzipBomb;
}

void tst_BrewAPIClient::oversizedAnswerEndsAtItsCapWhileTheCallerIsBusy()
{
    QFETCH(EndlessBodyServer::Body, body);
    // Served from a thread of its own, so that it floods while this one is busy.
    const test::ServerThread<EndlessBodyServer> endless(body);
    BrewAPIDocumentLimits limits;
    // A 10 minute total leaves the cap of 1,048,576 bytes as the limit that ends the fetch.
    limits.catalogue = {1024 * 1024, 10min};
    BrewAPIClient client(endless->baseUrl(), noRetryExpected, 10s, limits);
    const test::BusyTurns turns(20ms);
    const auto error = test::awaitTask(client.fetchCasks()).errorAs<URLError>();
    QVERIFY(error);
    QCOMPARE(error->code(), qint64(URLError::dataLengthExceedsMaximum));
    QCOMPARE(endless->connections(), 1);
}

void tst_BrewAPIClient::documentAtItsCap_data()
{
    QTest::addColumn<qint64>("overCap");
    QTest::newRow("at the cap") << qint64(0);
    QTest::newRow("a byte over") << qint64(1);
}

void tst_BrewAPIClient::documentAtItsCap()
{
    QFETCH(qint64, overCap);
    server_->setRoute(cataloguePath, ok(catalogue()));
    BrewAPIDocumentLimits limits;
    // With a body of n bytes the caps are n and n - 1: a body exactly at its cap is accepted, one
    // byte more is refused.
    limits.catalogue.maxBodyBytes = catalogue().size() - overCap;
    BrewAPIClient client(server_->baseUrl(), noRetryExpected, 10s, limits);
    const auto outcome = test::awaitTask(client.fetchCasks());
    if (overCap == 0) {
        QVERIFY(outcome.value.has_value());
        QVERIFY(!outcome.value->isEmpty());
    } else {
        const auto error = outcome.errorAs<URLError>();
        QVERIFY(error);
        QCOMPARE(error->code(), qint64(URLError::dataLengthExceedsMaximum));
    }
    // The published catalogue is some 15 MB and its install counts far less.
    QVERIFY(BrewAPIDocumentLimits().catalogue.maxBodyBytes >= 4 * 15'000'000);
    // Lowering a default below 60,000,000 bytes for the catalogue or 8,000,000 for the install
    // counts fails here.
    QVERIFY(BrewAPIDocumentLimits().installCounts.maxBodyBytes >= 4 * 2'000'000);
}

void tst_BrewAPIClient::largeDocumentArrivesWhole()
{
    // Many megabytes, so that the body arrives in many pieces.
    const QByteArray one = catalogue().trimmed();
    QVERIFY(one.startsWith('[') && one.endsWith(']'));
    // Without its outer brackets the fixture is a comma-separated run of casks that can be
    // repeated inside one list.
    const QByteArray casks = one.mid(1, one.size() - 2);
    QByteArray large = "[" + casks;
    qsizetype copies = 1;
    while (large.size() < 8'000'000) {
        large += ',' + casks;
        ++copies;
    }
    large += ']';
    server_->setRoute(cataloguePath, ok(large));
    BrewAPIClient client(server_->baseUrl(), noRetryExpected);
    const auto outcome = test::awaitTask(client.fetchCasks());
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->size(), 4 * copies);
    // The last cask of the last copy is the fixture's fourth, so the end of the body arrived
    // intact as well.
    QCOMPARE(outcome.value->last().token, outcome.value->at(3).token);
}

QTEST_GUILESS_MAIN(tst_BrewAPIClient)
#include "tst_BrewAPIClient.moc"
