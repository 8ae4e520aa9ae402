/*
 * Checks what BrewProgressParser::parse reads out of brew's output: a phase, a pair of byte counts
 * and the path of a cached download, each of which may be absent. parse_data fills a table of rows
 * and Qt Test runs parse once per row. Many rows cut the same recorded output after one more line,
 * so read in order they follow one brew run as its text grows. The parser is given the whole text
 * each time, and no row depends on another.
 */
#include "homebrew/BrewProgressParser.h"

#include "TestSupport.h"

#include <QtTest>

using namespace tarnova;
using BrewProgressParser::ByteCounts;
using BrewProgressParser::Update;

using Phase = std::optional<CaskOperationPhase>;
using Bytes = std::optional<ByteCounts>;
using Path = std::optional<QString>;

namespace {

// The window the parser sees once brew has printed the first `count` lines.
QString firstLines(const QString& fixture, int count)
{
    const QString text = QString::fromUtf8(test::readFixture(QStringLiteral("homebrew/progress/") + fixture));
    // mid clamps, so a count beyond the last line yields the whole fixture instead of failing. The
    // last line kept always gets its newline back: two lines of "a\nb\nc" become "a\nb\n".
    return text.split(QLatin1Char('\n')).mid(0, count).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Spells out an Update for the failure message. An absent phase or count prints as -1, which keeps
// it distinct from a count of 0.
QString describe(const Update& update)
{
    return QStringLiteral("phase %1, bytes %2/%3, path %4")
        .arg(update.phase ? int(*update.phase) : -1)
        .arg(update.byteProgress ? update.byteProgress->completed : -1)
        .arg(update.byteProgress ? update.byteProgress->total : -1)
        .arg(update.cachedDownloadPath.value_or(QStringLiteral("(none)")));
}

} // namespace

class tst_BrewProgressParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
};

void tst_BrewProgressParser::parse_data()
{
    // The names and types must match the QFETCH calls in parse, and each row streams its values in
    // this order. The expected values are optionals, so "not reported" can be told from zero or
    // empty.
    QTest::addColumn<QString>("output");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<Path>("path");

    const Phase checking = CaskOperationPhase::checkingDownload;
    const Phase downloading = CaskOperationPhase::downloading;
    const Phase cached = CaskOperationPhase::usingCachedDownload;
    const Phase verifying = CaskOperationPhase::verifying;
    const Phase performing = CaskOperationPhase::performing;

    // Homebrew before 5: an announcement, then curl's bar without amounts.
    const QString curl = QStringLiteral("install-curl-bar-2016.txt");
    QTest::newRow("curl: download announced") << firstLines(curl, 1) << checking << Bytes() << Path();
    // The bar carries no amounts, so it does not move the phase on to downloading.
    QTest::newRow("curl: bar drawn") << firstLines(curl, 2) << checking << Bytes() << Path();
    QTest::newRow("curl: checksum") << firstLines(curl, 3) << verifying << Bytes() << Path();
    QTest::newRow("curl: moving the application") << firstLines(curl, 4) << performing << Bytes() << Path();

    const QString cached2017 = QStringLiteral("install-cached-download-2017.txt");
    const QString charles = QStringLiteral("/Users/sean/Library/Caches/Homebrew/Cask/charles--4.2.dmg");
    QTest::newRow("cached: announced") << firstLines(cached2017, 2) << checking << Bytes() << Path();
    // The path is expected only while the cached line decides the phase. One line later that line
    // is still in the text, but the phase is verifying and the path is gone.
    QTest::newRow("cached: already downloaded") << firstLines(cached2017, 3) << cached << Bytes() << Path(charles);
    QTest::newRow("cached: checksum") << firstLines(cached2017, 4) << verifying << Bytes() << Path();
    QTest::newRow("cached: installing") << firstLines(cached2017, 5) << performing << Bytes() << Path();
    // The path runs to the end of the line, so the space in the file name must not cut it short.
    QTest::newRow("cached: path with spaces")
        << firstLines(QStringLiteral("install-cached-download-2022.txt"), 3) << cached << Bytes()
        << Path(QStringLiteral("/Users/username/Library/Caches/Homebrew/downloads/"
                               "cb97158d02f3f6a6f6e1b9636ee904ee7734992fc488e2e9ef632cb1cfc73945--Firefox 97.0.1.dmg"));

    const QString upgrade = QStringLiteral("upgrade-verbose-2020.txt");
    // The phase may go backwards: performing after one line, checking after two. The latest
    // recognised line decides, not the furthest phase reached.
    QTest::newRow("upgrade: started") << firstLines(upgrade, 1) << performing << Bytes() << Path();
    QTest::newRow("upgrade: download announced") << firstLines(upgrade, 2) << checking << Bytes() << Path();
    QTest::newRow("upgrade: SHA-256 checksum") << firstLines(upgrade, 4) << verifying << Bytes() << Path();
    QTest::newRow("upgrade: backing up the application") << firstLines(upgrade, 5) << performing << Bytes() << Path();
    QTest::newRow("upgrade: removing the application") << firstLines(upgrade, 6) << performing << Bytes() << Path();
    QTest::newRow("cached, then the package installer")
        << firstLines(QStringLiteral("install-cached-then-installer-2014.txt"), 3) << performing << Bytes() << Path();

    // Homebrew 5 and later: every download announced on one line, then one result line each.
    const QString fetching = QStringLiteral("upgrade-fetching-downloads-2026.txt");
    QTest::newRow("fetching: announced") << firstLines(fetching, 1) << checking << Bytes() << Path();
    // The result lines leave the phase at checking, as the announcement set it.
    QTest::newRow("fetching: results") << firstLines(fetching, 6) << checking << Bytes() << Path();
    QTest::newRow("fetching: failed") << firstLines(QStringLiteral("install-fetching-downloads-failed-2026.txt"), 3)
                                      << checking << Bytes() << Path();
    // Without an announcement above them, result lines give no phase at all.
    QTest::newRow("fetch results alone")
        << firstLines(QStringLiteral("upgrade-fetched-then-sudo-2026.txt"), 5) << Phase() << Bytes() << Path();

    // Homebrew 5 on a terminal: one line per download with both amounts.
    const QString terminal = QStringLiteral("install-terminal-progress-format.txt");
    QTest::newRow("terminal: announced") << firstLines(terminal, 1) << checking << Bytes() << Path();
    // A line without a total still means downloading, but byte counts are reported only as a
    // complete pair.
    QTest::newRow("terminal: nothing yet, total unknown") << firstLines(terminal, 2) << downloading << Bytes()
                                                          << Path();
    QTest::newRow("terminal: total unknown") << firstLines(terminal, 3) << downloading << Bytes() << Path();
    QTest::newRow("terminal: amounts") << firstLines(terminal, 4) << downloading
                                       << Bytes(ByteCounts{12'300'000, 45'600'000}) << Path();
    QTest::newRow("terminal: complete") << firstLines(terminal, 5) << downloading
                                        << Bytes(ByteCounts{45'600'000, 45'600'000}) << Path();
    QTest::newRow("terminal: fetched") << firstLines(terminal, 6) << downloading
                                       << Bytes(ByteCounts{45'600'000, 45'600'000}) << Path();
    // Byte counts outlast the downloading phase, unlike the cached path.
    QTest::newRow("terminal: installing keeps the bytes")
        << firstLines(terminal, 7) << performing << Bytes(ByteCounts{45'600'000, 45'600'000}) << Path();

    const QString announced = QStringLiteral("==> Downloading https://example.com/acme-2.4.1.dmg\n");
    QTest::newRow("nothing recognisable") << QStringLiteral("Warning: something\n") << Phase() << Bytes() << Path();
    QTest::newRow("empty") << QString() << Phase() << Bytes() << Path();
    // Units are decimal: 1.2MB is 1'200'000 bytes, not a multiple of 1024.
    QTest::newRow("announcement, then amounts")
        << announced + QStringLiteral("Downloading 1.2MB/3.4MB\n") << downloading
        << Bytes(ByteCounts{1'200'000, 3'400'000}) << Path();
    // A carriage return ends a line too, as when a terminal line is redrawn. The last line needs
    // no terminator, and spaces around the slash and before the unit are accepted.
    QTest::newRow("last of two download lines")
        << QStringLiteral("Downloading 1.2MB/3.4MB\rDownloading 2 MB / 3.4 MB") << downloading
        << Bytes(ByteCounts{2'000'000, 3'400'000}) << Path();
    // The later line wins even though it has no total. Falling back to the earlier 3.4MB/3.4MB
    // would show a finished download for one that has just begun.
    QTest::newRow("a later line without its total")
        << QStringLiteral("Downloading 3.4MB/3.4MB\nDownloading   0.0 B/-------\n") << downloading << Bytes()
        << Path();
    QTest::newRow("checksum after amounts")
        << QStringLiteral("Downloading 3.4MB/3.4MB\n==> Verifying checksum for Cask acme\n") << verifying
        << Bytes(ByteCounts{3'400'000, 3'400'000}) << Path();
    // The counts are passed on without clamping. Both values also exceed 32 bits.
    QTest::newRow("completed above total") << QStringLiteral("Downloading 5GB/4GB") << downloading
                                           << Bytes(ByteCounts{5'000'000'000, 4'000'000'000}) << Path();
    // 2.5 B becomes 3 and 1.0000005MB, which is 1'000'000.5 bytes, becomes 1'000'001. Truncating
    // or rounding halves to even would give 2 and 1'000'000.
    QTest::newRow("halves round away from zero")
        << QStringLiteral("Downloading 2.5 B/ 1.0000005MB") << downloading << Bytes(ByteCounts{3, 1'000'001})
        << Path();
    // The total does not fit, so both counts are dropped, including the valid 1.0MB, while the
    // phase still becomes downloading.
    QTest::newRow("amount beyond 64 bits") << QStringLiteral("Downloading 1.0MB/99999999999999999999GB")
                                           << downloading << Bytes() << Path();
    // Units are case-sensitive. The amounts line is not recognised, so the announcement still
    // decides the phase.
    QTest::newRow("units in lower case") << announced + QStringLiteral("Downloading 1.2mb/3.4mb\n") << checking
                                         << Bytes() << Path();
    QTest::newRow("cached file named without a path")
        << announced + QStringLiteral("Already downloaded: acme-2.4.1.dmg\n") << cached << Bytes() << Path();
    // The last cached line has only a file name, and the usable /tmp/acme.dmg above it must not be
    // reported in its place.
    QTest::newRow("last cached line decides")
        << announced + QStringLiteral("Already downloaded: /tmp/acme.dmg\r\n  Already downloaded:   acme.dmg  \n")
        << cached << Bytes() << Path();
    // Tabs and spaces around the line and the path are dropped; the one inside the file name
    // stays.
    QTest::newRow("cached path trimmed")
        << announced + QStringLiteral("\tAlready downloaded:  /tmp/acme 2.dmg \t\n") << cached << Bytes()
        << Path(QStringLiteral("/tmp/acme 2.dmg"));
}

void tst_BrewProgressParser::parse()
{
    QFETCH(QString, output);
    QFETCH(Phase, phase);
    QFETCH(Bytes, bytes);
    QFETCH(Path, path);

    // Aggregate initialisation depends on Update declaring phase, byte counts and path in this
    // order.
    const Update expected{phase, bytes, path};
    const Update actual = BrewProgressParser::parse(output);
    QVERIFY2(actual == expected, qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)));
}

// The parser needs no GUI, so a core application is enough. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_BrewProgressParser)
#include "tst_BrewProgressParser.moc"
