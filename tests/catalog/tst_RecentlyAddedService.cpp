/*
 * Puts a recently-added service through its built-in document, a refresh from a release server and
 * its questions about recent days. Fixture writes the built-in document to a temporary folder and
 * hands the service that path, a local server's address, a clock and a time zone, so the day a
 * cutoff falls on is fixed by the test. Fixture tests load the built-in copy first, because a
 * refresh is judged against the generation already held. Results are read from the revision
 * counter, the change signals and the held dates.
 */
#include "catalog/RecentlyAddedService.h"

#include "MetadataReleaseServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

namespace {

// Version and generation stamp are parameters so that a row can spoil one of them while the rest
// of the document stays acceptable.
QByteArray addedDates(qint64 version, const QString& generatedDate, const AddedDates& dates)
{
    QJsonObject tokens;
    for (auto it = dates.cbegin(); it != dates.cend(); ++it)
        tokens.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{"version", version}, {"generatedDate", generatedDate}, {"tokenAddedDates", tokens}})
        .toJson(QJsonDocument::Compact);
}

// With a 30-day window on 10 May the cutoff is 10 April, so "beta" is inside and "alpha" outside.
// Several tests rest on that split.
const AddedDates heldDates{{"alpha", "2024-04-01"}, {"beta", "2024-05-01"}};

// A service whose built-in copy is `bundled` and whose release folder is `server`.
struct Fixture {
    explicit Fixture(const QByteArray& bundled, RecentlyAddedService::Clock now = {}, QTimeZone zone = QTimeZone::utc())
    {
        const QString path = dir.filePath(QStringLiteral("added_dates.json"));
        QFile file(path);
        // Empty contents leave no file behind, yet the service still gets the path, so loading
        // meets a missing file.
        if (!bundled.isEmpty() && file.open(QIODevice::WriteOnly))
            file.write(bundled);
        service = std::make_unique<RecentlyAddedService>(
            RecentlyAddedService::Dependencies{path, server.baseURL(), nullptr, std::move(now), zone});
    }
    QTemporaryDir dir;
    MetadataReleaseServer server;
    // Declared last, so it is destroyed first, while the folder and the server it was given still
    // exist.
    std::unique_ptr<RecentlyAddedService> service;
};

// A QSet has no dependable iteration order, so results are sorted before they are compared with a
// list.
QStringList sorted(const QSet<QString>& tokens)
{
    QStringList list(tokens.cbegin(), tokens.cend());
    list.sort();
    return list;
}

} // namespace

class tst_RecentlyAddedService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInCopy();
    void builtInDecoding_data();
    void builtInDecoding();
    void remoteDocument_data();
    void remoteDocument();
    void equalDatesStillCountARevision();
    void recentTokens_data();
    void recentTokens();
    void recentTokensFollowTheDataAndTheDay();
    void generatedWithin_data();
    void generatedWithin();
};

void tst_RecentlyAddedService::builtInCopy()
{
    // Built without Dependencies, so the checks concern the shape of the default copy and not
    // particular tokens.
    RecentlyAddedService service;
    QCoro::waitFor(service.loadBundledAddedDates());
    QCOMPARE(service.catalogStateRevision(), 1);
    QVERIFY(!service.generatedDate().isEmpty());
    QVERIFY(!service.addedDates().isEmpty());
    // Zero-padded fields matter because dates are compared as text: "2024-4-1" would rank after
    // "2024-04-09".
    const QRegularExpression calendarDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    for (auto it = service.addedDates().cbegin(); it != service.addedDates().cend(); ++it)
        QVERIFY2(calendarDate.match(it.value()).hasMatch(), qPrintable(it.key()));

    // The same copy again is not newer.
    QCoro::waitFor(service.loadBundledAddedDates());
    QCOMPARE(service.catalogStateRevision(), 1);
}

void tst_RecentlyAddedService::builtInDecoding_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<bool>("applied");

    QTest::newRow("valid") << addedDates(1, "2024-05-02", heldDates) << true;
    QTest::newRow("version 2") << addedDates(2, "2024-05-02", heldDates) << false;
    // The version and the dates are fine here, so the empty stamp alone causes the refusal.
    QTest::newRow("empty generation stamp") << addedDates(1, "", heldDates) << false;
    // One date that is a number is enough to refuse the whole document.
    QTest::newRow("date not text") << QByteArray(R"({"version":1,"generatedDate":"x","tokenAddedDates":{"a":20240401}})")
                                   << false;
    QTest::newRow("no dates") << QByteArray(R"({"version":1,"generatedDate":"x"})") << false;
    // The token list is empty, so the held dates look the same whether or not it was applied; the
    // revision staying at 0 is what tells.
    QTest::newRow("version as text") << QByteArray(R"({"version":"1","generatedDate":"x","tokenAddedDates":{}})")
                                     << false;
    QTest::newRow("malformed") << QByteArray("{\"version\":1,") << false;
    QTest::newRow("missing file") << QByteArray() << false;
}

void tst_RecentlyAddedService::builtInDecoding()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, applied);

    Fixture fixture(contents);
    QCoro::waitFor(fixture.service->loadBundledAddedDates());
    // A refused or missing document ends the load normally, with the revision still 0 and no dates
    // held.
    QCOMPARE(fixture.service->catalogStateRevision(), applied ? 1 : 0);
    QCOMPARE(fixture.service->addedDates(), applied ? heldDates : AddedDates());
}

void tst_RecentlyAddedService::remoteDocument_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("applied");

    // "gamma" is absent from the held dates, so finding it later shows that this document replaced
    // them.
    const AddedDates newer{{"alpha", "2024-04-01"}, {"gamma", "2024-05-20"}};
    QTest::newRow("newer") << 200 << addedDates(1, "2024-05-21", newer) << true;
    // An equal stamp is not newer, even though the dates differ from those held.
    QTest::newRow("held generation") << 200 << addedDates(1, "2024-05-02", newer) << false;
    QTest::newRow("older") << 200 << addedDates(1, "2024-05-01", newer) << false;
    QTest::newRow("newer but version 2") << 200 << addedDates(2, "2024-05-21", newer) << false;
    // The body would be applied with status 200, so this row and the next test the status alone.
    QTest::newRow("not found") << 404 << addedDates(1, "2024-05-21", newer) << false;
    QTest::newRow("server error") << 500 << addedDates(1, "2024-05-21", newer) << false;
    QTest::newRow("malformed") << 200 << QByteArray("[1, 2") << false;
    QTest::newRow("missing key") << 200 << QByteArray(R"({"version":1,"generatedDate":"2024-05-21"})") << false;
}

void tst_RecentlyAddedService::remoteDocument()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, applied);

    Fixture fixture(addedDates(1, "2024-05-02", heldDates));
    QVERIFY(fixture.server.isListening());
    fixture.server.serve(QStringLiteral("added_dates.json"), body, status);
    RecentlyAddedService& service = *fixture.service;
    QCoro::waitFor(service.loadBundledAddedDates());
    // The spies are attached after the built-in load, so they count the signals of the refresh
    // alone.
    QSignalSpy dates(&service, &RecentlyAddedService::addedDatesChanged);
    QSignalSpy generated(&service, &RecentlyAddedService::generatedDateChanged);
    QSignalSpy revisions(&service, &RecentlyAddedService::catalogStateRevisionChanged);

    QCoro::waitFor(service.refreshFromRemote());

    // Exactly one request in each row: an error status is not retried, and a refusal row cannot
    // pass because nothing was fetched.
    QCOMPARE(fixture.server.requests(QStringLiteral("added_dates.json")), 1);
    QCOMPARE(service.catalogStateRevision(), applied ? 2 : 1);
    QCOMPARE(service.generatedDate(), applied ? QStringLiteral("2024-05-21") : QStringLiteral("2024-05-02"));
    QCOMPARE(service.addedDates().contains(QStringLiteral("gamma")), applied);
    QCOMPARE(dates.count(), applied ? 1 : 0);
    QCOMPARE(generated.count(), applied ? 1 : 0);
    QCOMPARE(revisions.count(), applied ? 1 : 0);
}

void tst_RecentlyAddedService::equalDatesStillCountARevision()
{
    const QDateTime now(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);
    Fixture fixture(addedDates(1, "2024-05-02", heldDates), [now] { return now; });
    // Only the stamp moves, from 2 May to 3 May; the dates are the same as before.
    fixture.server.serve(QStringLiteral("added_dates.json"), addedDates(1, "2024-05-03", heldDates));
    RecentlyAddedService& service = *fixture.service;
    QCoro::waitFor(service.loadBundledAddedDates());
    // Asked before the refresh as well, so the later call shows the answer surviving a new
    // revision.
    QCOMPARE(sorted(service.recentTokens(30)), QStringList({"beta"}));

    QSignalSpy dates(&service, &RecentlyAddedService::addedDatesChanged);
    QSignalSpy revisions(&service, &RecentlyAddedService::catalogStateRevisionChanged);
    QCoro::waitFor(service.refreshFromRemote());

    QCOMPARE(dates.count(), 0);
    QCOMPARE(revisions.count(), 1);
    QCOMPARE(service.catalogStateRevision(), 2);
    QCOMPARE(service.generatedDate(), QStringLiteral("2024-05-03"));
    QCOMPARE(sorted(service.recentTokens(30)), QStringList({"beta"}));
}

void tst_RecentlyAddedService::recentTokens_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("utcOffsetSeconds");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<AddedDates>("dates");
    QTest::addColumn<QStringList>("expected");

    // "malformed" is in every window used here: as text, the "4" of its month ranks above the "0"
    // that starts a padded month.
    const AddedDates around{{"on-cutoff", "2024-04-09"},
                            {"day-before", "2024-04-08"},
                            {"day-after", "2024-04-10"},
                            {"malformed", "2024-4-1"}};
    // The value is 22:30 UTC on 9 May, which is already 10 May in a zone two hours ahead.
    const QDateTime mayTenthUtc(QDate(2024, 5, 9), QTime(22, 30), Qt::UTC);
    // 00:30 on 10 May two hours ahead of UTC: 30 local days back is 22:30 UTC on 9 April.
    QTest::newRow("ahead of UTC, cutoff day in UTC")
        << mayTenthUtc << 7200 << qint64(30) << around << QStringList({"day-after", "malformed", "on-cutoff"});
    // The same moment seen from UTC gives 9 April as well.
    QTest::newRow("UTC") << mayTenthUtc << 0 << qint64(30) << around
                         << QStringList({"day-after", "malformed", "on-cutoff"});
    // Ten hours behind UTC it is still 9 May 12:30 locally: back to 9 April 22:30 UTC.
    QTest::newRow("behind UTC") << mayTenthUtc << -36000 << qint64(30) << around
                                << QStringList({"day-after", "malformed", "on-cutoff"});
    // The cutoff becomes 10 April, so "on-cutoff" drops out and "day-after" now sits on the cutoff
    // and stays.
    QTest::newRow("one day later") << mayTenthUtc.addDays(1) << 0 << qint64(30) << around
                                   << QStringList({"day-after", "malformed"});
    // Ninety days before 9 May 2024 is 9 February, which lets "day-before" in.
    QTest::newRow("wider window") << mayTenthUtc << 0 << qint64(90) << around
                                  << QStringList({"day-after", "day-before", "malformed", "on-cutoff"});
    QTest::newRow("no dates") << mayTenthUtc << 0 << qint64(60) << AddedDates() << QStringList();
}

void tst_RecentlyAddedService::recentTokens()
{
    QFETCH(QDateTime, now);
    QFETCH(int, utcOffsetSeconds);
    QFETCH(qint64, days);
    QFETCH(AddedDates, dates);
    QFETCH(QStringList, expected);

    // A QTimeZone made from seconds is a fixed offset without daylight saving, so results do not
    // depend on the machine's zone.
    Fixture fixture(addedDates(1, "2024-05-02", dates), [now] { return now; }, QTimeZone(utcOffsetSeconds));
    QCoro::waitFor(fixture.service->loadBundledAddedDates());
    QCOMPARE(sorted(fixture.service->recentTokens(days)), expected);
    // Asked again, the answer is the same.
    QCOMPARE(sorted(fixture.service->recentTokens(days)), expected);
}

void tst_RecentlyAddedService::recentTokensFollowTheDataAndTheDay()
{
    QDateTime now(QDate(2024, 5, 31), QTime(12, 0), Qt::UTC);
    // The clock captures by reference, so assigning to `now` moves the service's time. `now` is
    // declared before the fixture and outlives it.
    Fixture fixture(addedDates(1, "2024-05-02", heldDates), [&now] { return now; });
    RecentlyAddedService& service = *fixture.service;
    QCoro::waitFor(service.loadBundledAddedDates());
    // Thirty days before 31 May is 1 May, the day of "beta"; sixty days before is 1 April, the day
    // of "alpha". Going back to 30 shows that an answer for one window is not given for another.
    QCOMPARE(sorted(service.recentTokens(30)), QStringList({"beta"}));
    QCOMPARE(sorted(service.recentTokens(60)), QStringList({"alpha", "beta"}));
    QCOMPARE(sorted(service.recentTokens(30)), QStringList({"beta"}));

    // A new day moves the cutoff past "beta".
    now = now.addDays(1);
    // The cutoff is now 2 May although the data has not changed, so an earlier answer must not
    // outlive its day.
    QCOMPARE(sorted(service.recentTokens(30)), QStringList());

    // A newer document is seen at once.
    fixture.server.serve(QStringLiteral("added_dates.json"),
                         addedDates(1, "2024-06-01", {{"gamma", "2024-05-31"}, {"beta", "2024-05-01"}}));
    QCoro::waitFor(service.refreshFromRemote());
    QCOMPARE(sorted(service.recentTokens(30)), QStringList({"gamma"}));
}

void tst_RecentlyAddedService::generatedWithin_data()
{
    QTest::addColumn<QString>("generated");
    QTest::addColumn<bool>("within");
    // Thirty days before 10 May 2024 is 10 April.
    QTest::newRow("on the first day") << "2024-04-10T00:00:00Z" << true;
    // One second before the first day begins, which pins the cutoff to midnight.
    QTest::newRow("the day before") << "2024-04-09T23:59:59Z" << false;
    QTest::newRow("a day without a time") << "2024-04-10" << true;
    QTest::newRow("no list held") << QString() << false;
}

void tst_RecentlyAddedService::generatedWithin()
{
    QFETCH(QString, generated);
    QFETCH(bool, within);
    const QDateTime now(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);
    // The clock stands at noon, so going back exactly 720 hours would refuse the midnight row; the
    // window counts whole days. An empty stamp means no built-in file at all.
    Fixture fixture(generated.isEmpty() ? QByteArray() : addedDates(1, generated, heldDates), [now] { return now; });
    QCoro::waitFor(fixture.service->loadBundledAddedDates());
    QCOMPARE(fixture.service->generatedWithin(30), within);
}

// Creates a QCoreApplication without a GUI; the network requests and waits need its event loop.
QTEST_GUILESS_MAIN(tst_RecentlyAddedService)
#include "tst_RecentlyAddedService.moc"
