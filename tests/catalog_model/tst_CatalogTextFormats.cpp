/*
 * Pins the exact wording of compact counts, file sizes and dates, and the reading of install
 * counts from text. The cases are mostly tables of input and expected text, chosen at the points
 * where rounding, units or digits change. Date formatting gets its locale and zone as arguments,
 * and one test changes the default locale to show that compact counts do not follow it. The last
 * test joins parsing and merging by building counts from a whole response.
 */
#include "catalog_model/CatalogTextFormats.h"
#include "catalog_model/InstallCounts.h"

#include <QtTest>

using namespace tarnova;

class tst_CatalogTextFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compactCounts_data();
    void compactCounts();
    void compactCountsIgnoreTheUserLocale();
    void fileSizes_data();
    void fileSizes();
    void dateTimes_data();
    void dateTimes();
    void countTexts_data();
    void countTexts();
    void repeatedTokensKeepTheLargerCount();
};

// One decimal is kept while a single digit stands before the point: 1234 gives 1.2K, but 12345
// gives 12K. The unit is settled after rounding, so 999999 becomes 1M and not 1000K.
void tst_CatalogTextFormats::compactCounts_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << qint64(1) << "1";
    QTest::newRow("below a thousand") << qint64(999) << "999";
    QTest::newRow("a thousand") << qint64(1000) << "1K";
    QTest::newRow("one decimal") << qint64(1234) << "1.2K";
    QTest::newRow("two digits") << qint64(12345) << "12K";
    QTest::newRow("three digits") << qint64(123456) << "123K";
    QTest::newRow("rounds into the next unit") << qint64(999999) << "1M";
    QTest::newRow("millions") << qint64(1234567) << "1.2M";
    QTest::newRow("billions") << qint64(1500000000) << "1.5B";
}

void tst_CatalogTextFormats::compactCounts()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(compactCountText(count), text);
}

void tst_CatalogTextFormats::compactCountsIgnoreTheUserLocale()
{
    // A default-constructed QLocale is a copy of the current default, kept so that it can be put
    // back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QString text = compactCountText(12345);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the German default to later tests.
    QLocale::setDefault(saved);
    QCOMPARE(text, QStringLiteral("12K"));
}

// Units step by 1000 and decimals grow with the unit: none for KB, one for MB, two for GB. 999,999
// bytes rounds to 1,000 KB and so moves up to 1 MB.
void tst_CatalogTextFormats::fileSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is a word") << qint64(0) << "Zero KB";
    QTest::newRow("one byte") << qint64(1) << "1 byte";
    QTest::newRow("bytes") << qint64(999) << "999 bytes";
    QTest::newRow("kilobytes are whole") << qint64(1499) << "1 KB";
    // 2500 bytes is exactly 2.5 KB; rounding to even gives 2, where rounding half up would give 3.
    QTest::newRow("a tie rounds to even") << qint64(2500) << "2 KB";
    QTest::newRow("1,000 KB is shown as 1 MB") << qint64(999'999) << "1 MB";
    QTest::newRow("megabytes keep one decimal") << qint64(1'234'567) << "1.2 MB";
    QTest::newRow("a whole amount drops its decimal") << qint64(5'000'000) << "5 MB";
    QTest::newRow("gigabytes keep two") << qint64(1'234'567'890) << "1.23 GB";
    QTest::newRow("terabytes") << qint64(2'500'000'000'000) << "2.5 TB";
}

void tst_CatalogTextFormats::fileSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(fileByteCountText(bytes), text);
}

void tst_CatalogTextFormats::dateTimes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    // CLDR puts a narrow no-break space before the day period.
    QTest::newRow("en_US, UTC") << "en_US" << QByteArray("UTC") << QStringLiteral("Jan 5, 2024, 3:04\u202FPM");
    // Berlin is one hour ahead of UTC in January, so 15:04 becomes 4:04 PM.
    QTest::newRow("en_US, Berlin") << "en_US" << QByteArray("Europe/Berlin")
                                   << QStringLiteral("Jan 5, 2024, 4:04\u202FPM");
    QTest::newRow("de_DE, UTC") << "de_DE" << QByteArray("UTC") << QStringLiteral("5. Jan. 2024, 15:04");
}

void tst_CatalogTextFormats::dateTimes()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    // The 30 seconds are there to show that they are left out of the text.
    const QDateTime date(QDate(2024, 1, 5), QTime(15, 4, 30), Qt::UTC);
    QCOMPARE(abbreviatedDateTimeText(date, QLocale(locale), QTimeZone(zone)), text);
}

// Commas are ignored wherever they stand, and one leading sign is allowed. Text that is not a
// number in this sense gives 0 as a whole: "1.5K" is not read as 1.
void tst_CatalogTextFormats::countTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("count");
    QTest::newRow("plain") << "27" << qint64(27);
    QTest::newRow("thousands separators") << "1,234,567" << qint64(1234567);
    QTest::newRow("stray commas") << ",1,,2," << qint64(12);
    QTest::newRow("plus sign") << "+5" << qint64(5);
    QTest::newRow("minus sign") << "-1,000" << qint64(-1000);
    QTest::newRow("letters") << "1.5K" << qint64(0);
    QTest::newRow("blank inside") << "1 234" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign alone") << "-" << qint64(0);
    QTest::newRow("largest") << "9,223,372,036,854,775,807" << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    // One above the largest qint64. The result is 0, not the largest value, so an overflow is
    // treated like unreadable text.
    QTest::newRow("overflow") << "9223372036854775808" << qint64(0);
    // These are digits to Unicode, but just the ASCII ones count.
    QTest::newRow("arabic-indic digits") << "\u0661\u0662" << qint64(0);
}

void tst_CatalogTextFormats::countTexts()
{
    QFETCH(QString, text);
    QFETCH(qint64, count);
    QCOMPARE(installCountFromText(text), count);
}

void tst_CatalogTextFormats::repeatedTokensKeepTheLargerCount()
{
    CaskAnalyticsResponse response;
    // firefox has its larger count last and iterm2 has it first, so keeping simply the first or
    // the last entry would fail.
    response.items = {{QStringLiteral("firefox"), QStringLiteral("20,842")},
                      {QStringLiteral("iterm2"), QStringLiteral("7")},
                      {QStringLiteral("firefox"), QStringLiteral("27,231")},
                      {QStringLiteral("iterm2"), QStringLiteral("3")},
                      {QStringLiteral("docker"), QStringLiteral("n/a")}};
    const InstallCounts counts = installCountsByToken(response);
    // docker's "n/a" reads as 0, yet the token keeps its entry in the result.
    QCOMPARE(counts, (InstallCounts{{QStringLiteral("firefox"), 27231},
                                    {QStringLiteral("iterm2"), 7},
                                    {QStringLiteral("docker"), 0}}));
}

QTEST_GUILESS_MAIN(tst_CatalogTextFormats)
#include "tst_CatalogTextFormats.moc"
