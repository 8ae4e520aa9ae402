/*
 * Checks that the three listed analytics periods convert to their raw text and title, that the raw
 * text converts back, and that other text yields no period.
 */
#include "catalog/CaskAnalytics.h"

#include <QtTest>

using namespace tarnova;

class tst_CaskAnalytics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void periods_data();
    void periods();
    void unknownPeriods_data();
    void unknownPeriods();
};

void tst_CaskAnalytics::periods_data()
{
    QTest::addColumn<AnalyticsPeriod>("period");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");
    QTest::newRow("30 days") << AnalyticsPeriod::days30 << "30d" << "30 Days";
    QTest::newRow("90 days") << AnalyticsPeriod::days90 << "90d" << "90 Days";
    QTest::newRow("year") << AnalyticsPeriod::days365 << "365d" << "Year";
}

void tst_CaskAnalytics::periods()
{
    QFETCH(AnalyticsPeriod, period);
    QFETCH(QString, raw);
    QFETCH(QString, title);
    QCOMPARE(rawValue(period), raw);
    QCOMPARE(analyticsPeriodFromRaw(raw), std::optional<AnalyticsPeriod>(period));
    // Qualified because the local title from QFETCH hides the function of that name.
    QCOMPARE(tarnova::title(period), title);
}

void tst_CaskAnalytics::unknownPeriods_data()
{
    QTest::addColumn<QString>("raw");
    // The match is exact: neither another length of time, a capital D, the display title nor an
    // empty text may pass for a period.
    QTest::newRow("another period") << "7d";
    QTest::newRow("upper case") << "30D";
    QTest::newRow("title") << "30 Days";
    QTest::newRow("empty") << "";
}

void tst_CaskAnalytics::unknownPeriods()
{
    QFETCH(QString, raw);
    QCOMPARE(analyticsPeriodFromRaw(raw), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_CaskAnalytics)
#include "tst_CaskAnalytics.moc"
