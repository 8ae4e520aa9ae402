/*
 * Checks the parsers that read the text of brew's dry runs: one finds the size in a single line,
 * one adds up what a cleanup would free, and one lists the formulae an autoremove would drop. Each
 * test is a table of texts and expected values passed straight to the parser, with no process
 * started. Some texts are fixture files, the others are written inline to pin down a single rule.
 */
#include "maintenance/BrewDryRunParsers.h"

#include "TestSupport.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

using OptionalBytes = std::optional<qint64>;
// Makes the type known to Qt's meta-type system, which QTest uses to store the values of a column.
Q_DECLARE_METATYPE(OptionalBytes)

class tst_BrewDryRunParsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dryRunSize_data();
    void dryRunSize();
    void cleanupDryRun_data();
    void cleanupDryRun();
    void autoremoveDryRun_data();
    void autoremoveDryRun();
};

// A line without a usable size gives an empty optional, not 0. A size is a number with its
// upper-case unit directly behind it, and a fraction of a byte is dropped: 1.2MB is 1.2 * 1048576
// = 1258291.2, so 1258291.
void tst_BrewDryRunParsers::dryRunSize_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<OptionalBytes>("bytes");

    // brew's formatter divides by 1024 per step, so these read back as it meant them.
    QTest::newRow("megabytes") << "Would remove: /usr/local/Cellar/ffmpeg/3.4.1... (248 files, 1.2MB)"
                               << OptionalBytes(1258291);
    // The comma only groups digits: 1536 * 1024 = 1572864.
    QTest::newRow("thousands comma") << "(1,536KB)" << OptionalBytes(1572864);
    QTest::newRow("bytes") << "/usr/local/Cellar/tree/2.0.4/INSTALL_RECEIPT.json (512B)" << OptionalBytes(512);
    QTest::newRow("gigabytes") << "(2GB)" << OptionalBytes(2147483648LL);
    QTest::newRow("terabytes") << "(1.5TB)" << OptionalBytes(1649267441664LL);
    QTest::newRow("the last of two sizes") << "(3 files, 1KB) then (2KB)" << OptionalBytes(2048);
    // The file count also has a comma but no unit, so it is passed over: 41.9 * 1048576 gives
    // 43935334.
    QTest::newRow("file count without a unit") << "(2,401 files, 41.9MB)" << OptionalBytes(43935334);
    QTest::newRow("blank before the unit") << "(248 files, 1.2 MB)" << OptionalBytes();
    QTest::newRow("lower-case unit") << "(1.2mb)" << OptionalBytes();
    QTest::newRow("unit inside a word") << "(12MBit)" << OptionalBytes();
    QTest::newRow("no size") << "Would remove: /usr/local/Cellar/x264/r2795" << OptionalBytes();
    QTest::newRow("two points") << "(1.2.3MB)" << OptionalBytes();
    // About 1.1e23 bytes, far above the 64-bit limit of about 9.2e18; the result is empty, not a
    // wrapped or capped number.
    QTest::newRow("does not fit 64 bits") << "(99999999999TB)" << OptionalBytes();
}

void tst_BrewDryRunParsers::dryRunSize()
{
    QFETCH(QString, line);
    QFETCH(OptionalBytes, bytes);
    QCOMPARE(parseDryRunSize(line), bytes);
}

void tst_BrewDryRunParsers::cleanupDryRun_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("bytes");

    // Homebrew's own caches are measured as the download cache, not here.
    QTest::newRow("real: a cache folder only") << QString::fromUtf8(readFixture("maintenance/cleanup-dry-run.txt"))
                                               << qint64(0);
    QTest::newRow("real: a cleanup that ran, not a dry run")
        << QString::fromUtf8(readFixture("maintenance/cleanup-real-run.txt")) << qint64(0);
    // Only the Cellar and Caskroom lines count: 50.9MB is 53372518 bytes and 1,536KB is 1572864,
    // together 54945382. The x264 line has no size and adds nothing, the log file lies outside
    // both folders, and the closing total is not read, which would otherwise count everything
    // twice.
    QTest::newRow("Cellar and Caskroom, indented, a size missing")
        << "Would remove: /usr/local/Cellar/ffmpeg/3.4.1... (248 files, 50.9MB)\n"
           "\t  Would remove: /opt/homebrew/Caskroom/firefox/120.0 (1,536KB)  \n"
           "Would remove: /usr/local/Cellar/x264/r2795... (11 files)\n"
           "Would remove: /usr/local/var/log/old.log (3.2MB)\n"
           "\n"
           "==> This operation would free approximately 52.4MB of disk space.\n"
        << qint64(53372518 + 1572864);
    QTest::newRow("nothing to remove") << QString() << qint64(0);
}

void tst_BrewDryRunParsers::cleanupDryRun()
{
    QFETCH(QString, output);
    QFETCH(qint64, bytes);
    QCOMPARE(parseCleanupDryRun(output), bytes);
}

void tst_BrewDryRunParsers::autoremoveDryRun_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("real: three formulae")
        << QString::fromUtf8(readFixture("maintenance/autoremove-dry-run.txt"))
        << QStringList{QStringLiteral("gpatch"), QStringLiteral("linux-headers@5.15"), QStringLiteral("pkg-config")};
    QTest::newRow("real: an autoremove that ran, not a dry run")
        << QString::fromUtf8(readFixture("maintenance/autoremove-real-run.txt")) << QStringList();
    // Text before the header is skipped, and blanks or tabs around a name are trimmed. The empty
    // line after m4 closes the list, so sqlite under the second header is left out.
    QTest::newRow("a blank line ends the list; a later header is not read")
        << "Warning: something first\n==> Would autoremove 3 unneeded formulae:\n  gpatch\nlibyaml\t\nm4\n\n"
           "==> Would autoremove 1 unneeded formula:\nsqlite\n"
        << QStringList{QStringLiteral("gpatch"), QStringLiteral("libyaml"), QStringLiteral("m4")};
    // Names are kept as printed, duplicates included; m4 appears twice in the result.
    QTest::newRow("the next ==> line ends the list")
        << "==> Would autoremove 2 unneeded formulae:\nm4\nm4\n==> Next step\nsqlite\n"
        << QStringList{QStringLiteral("m4"), QStringLiteral("m4")};
    // Without the header line, plain names are not taken for formulae.
    QTest::newRow("no header") << "gpatch\nm4\n" << QStringList();
}

void tst_BrewDryRunParsers::autoremoveDryRun()
{
    QFETCH(QString, output);
    QFETCH(QStringList, names);
    QCOMPARE(parseAutoremoveDryRun(output), names);
}

QTEST_GUILESS_MAIN(tst_BrewDryRunParsers)
#include "tst_BrewDryRunParsers.moc"
