#include "maintenance/MaintenanceTexts.h"
#include "maintenance/RelativeDateRefresh.h"

#include "FileTree.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
const QLocale english(QStringLiteral("en_US"));

QString textAt(const QDateTime& moment, const QDateTime& when)
{
    return relativeDateText(moment, when, english);
}

} // namespace

// When a text that says how long ago a moment was reads otherwise, and the
// timer that tells the views so, moved by a clock the test holds.
class tst_RelativeDateRefresh : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void changesAtTheNextWholeUnit_data();
    void changesAtTheNextWholeUnit();
    void agesAtTheNearestChange();
    void runsOnlyWhileAMomentShows();
};

void tst_RelativeDateRefresh::initTestCase()
{
    // Calendar months count in local time; UTC keeps the table's dates whole.
    qputenv("TZ", "UTC");
}

void tst_RelativeDateRefresh::changesAtTheNextWholeUnit_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QDateTime>("change");
    // Whether the text holds until the change and differs from it on; a
    // moment over a month ahead is looked at again a day on.
    QTest::addColumn<bool>("exact");
    const qint64 day = 86400;
    QTest::newRow("now") << now << now.addSecs(1) << true;
    QTest::newRow("seconds, part of one gone") << now.addMSecs(-12500) << now.addMSecs(500) << true;
    QTest::newRow("the last second before a minute") << now.addSecs(-59) << now.addSecs(1) << true;
    QTest::newRow("minutes") << now.addSecs(-90) << now.addSecs(30) << true;
    QTest::newRow("the last minute before an hour") << now.addSecs(-3599) << now.addSecs(1) << true;
    QTest::newRow("hours") << now.addSecs(-7800) << now.addSecs(3000) << true;
    QTest::newRow("yesterday at a day") << now.addSecs(-23 * 3600) << now.addSecs(3600) << true;
    QTest::newRow("days") << now.addSecs(-3 * day) << now.addSecs(day) << true;
    QTest::newRow("last week at seven days") << now.addSecs(-13 * day / 2) << now.addSecs(day / 2) << true;
    QTest::newRow("weeks") << now.addSecs(-20 * day) << now.addSecs(day) << true;
    // Four weeks on is after a calendar month from the 15th of November.
    QTest::newRow("a calendar month before the next week") << now.addSecs(-29 * day) << now.addSecs(day) << true;
    QTest::newRow("months") << QDateTime(QDate(2026, 9, 1), QTime(12, 0), Qt::UTC)
                            << QDateTime(QDate(2027, 1, 1), QTime(12, 0), Qt::UTC) << true;
    QTest::newRow("a month from the 31st") << QDateTime(QDate(2026, 10, 31), QTime(18, 0), Qt::UTC)
                                           << QDateTime(QDate(2026, 12, 31), QTime(18, 0), Qt::UTC) << true;
    QTest::newRow("years") << QDateTime(QDate(2025, 11, 1), QTime(12, 0), Qt::UTC)
                           << QDateTime(QDate(2027, 11, 1), QTime(12, 0), Qt::UTC) << true;
    QTest::newRow("under a second ahead") << now.addMSecs(500) << now.addMSecs(1500) << true;
    QTest::newRow("seconds ahead") << now.addMSecs(1500) << now.addMSecs(501) << true;
    QTest::newRow("hours ahead") << now.addSecs(3 * 3600 + 1800) << now.addMSecs(1800 * 1000 + 1) << true;
    QTest::newRow("days ahead") << now.addSecs(2 * day + 60) << now.addMSecs(60 * 1000 + 1) << true;
    QTest::newRow("months ahead") << now.addSecs(70 * day) << now.addSecs(day) << false;
}

void tst_RelativeDateRefresh::changesAtTheNextWholeUnit()
{
    QFETCH(QDateTime, moment);
    QFETCH(QDateTime, change);
    QFETCH(bool, exact);
    QCOMPARE(relativeDateTextChangesAt(moment, now), change);
    if (!exact)
        return;
    const QString shown = textAt(moment, now);
    QCOMPARE(textAt(moment, change.addMSecs(-1)), shown);
    QVERIFY2(textAt(moment, change) != shown, qPrintable(shown));
}

void tst_RelativeDateRefresh::agesAtTheNearestChange()
{
    ManualClock clock(now);
    RelativeDateRefresh refresh(clock.clock());
    QSignalSpy aged(&refresh, &RelativeDateRefresh::aged);
    refresh.setMoments({now.addSecs(-3 * 3600 - 10), now.addSecs(-90), QDateTime()});
    QVERIFY(refresh.isRunning());
    QCOMPARE(refresh.nextChange(), now.addSecs(30));

    // A timer that woke early tells of nothing and waits on.
    clock.advance(29);
    refresh.tick();
    QCOMPARE(aged.size(), 0);
    QCOMPARE(refresh.nextChange(), now.addSecs(30));
    clock.advance(1);
    refresh.tick();
    QCOMPARE(aged.size(), 1);
    QCOMPARE(refresh.nextChange(), now.addSecs(90));

    // Back from a sleep of days: one word that everything aged, then the
    // next change from the time it is now.
    clock.advance(3 * 86400 + 5);
    refresh.tick();
    QCOMPARE(aged.size(), 2);
    QVERIFY(refresh.nextChange() > clock.now());
    QCOMPARE(refresh.nextChange(), now.addSecs(4 * 86400 - 3 * 3600 - 10));
}

void tst_RelativeDateRefresh::runsOnlyWhileAMomentShows()
{
    ManualClock clock(now);
    RelativeDateRefresh refresh(clock.clock());
    QVERIFY(!refresh.isRunning());
    refresh.setMoments({QDateTime()});
    QVERIFY(!refresh.isRunning());
    QCOMPARE(refresh.nextChange(), std::nullopt);

    refresh.setMoments({now.addSecs(-90)});
    QVERIFY(refresh.isRunning());
    refresh.setActive(false);
    QVERIFY(!refresh.isRunning());
    QCOMPARE(refresh.nextChange(), std::nullopt);
    // Nothing shows it: the clock passing a change tells of nothing.
    QSignalSpy aged(&refresh, &RelativeDateRefresh::aged);
    clock.advance(60);
    refresh.tick();
    QCOMPARE(aged.size(), 0);

    refresh.setActive(true);
    QCOMPARE(refresh.nextChange(), clock.now().addSecs(30));
    refresh.setMoments({});
    QVERIFY(!refresh.isRunning());
}

QTEST_GUILESS_MAIN(tst_RelativeDateRefresh)
#include "tst_RelativeDateRefresh.moc"
