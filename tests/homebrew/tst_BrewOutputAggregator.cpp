/*
 * Feeds pieces of brew output to BrewOutputAggregator and checks which progress updates come back
 * and how long output is cut down to a diagnostic. A scripted clock replaces the real one, so
 * throttling follows the times in the data rows and no test has to sleep. Harness pairs each chunk
 * with its time, collects the updates by token, and uses a sentinel chunk to learn when the
 * earlier ones are done. The diagnostic tests need neither thread nor clock and work on plain
 * strings.
 */
#include "homebrew/BrewOutputAggregator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <mutex>

using namespace tarnova;
using namespace std::chrono_literals;

namespace {

// A piece of output together with the time the clock shows when that piece is parsed.
struct TimedChunk {
    int milliseconds = 0;
    QString text;
};

// Hands out the scripted times in order, one per chunk the parse thread takes up.
class ScriptedClock {
public:
    // The test thread pushes while the parse thread takes times out, hence the lock on both sides.
    void push(int milliseconds)
    {
        const std::lock_guard lock(mutex_);
        times_.push_back(milliseconds);
    }

    // The returned function keeps a pointer to this object, which must therefore outlive the
    // aggregator. Times match their chunks only as long as the clock is read once for each chunk;
    // an additional reading would shift all later ones.
    BrewOutputAggregator::Clock clock()
    {
        return [this] {
            const std::lock_guard lock(mutex_);
            const int milliseconds = times_.empty() ? 0 : times_.front();
            if (!times_.empty())
                times_.pop_front();
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(milliseconds));
        };
    }

private:
    std::mutex mutex_;
    std::deque<int> times_;
};

using Updates = QList<BrewOutputProgressUpdate>;

BrewOutputProgressUpdate downloading(qint64 completed, qint64 total)
{
    return {CaskOperationPhase::downloading, BrewProgressParser::ByteCounts{completed, total}, std::nullopt,
            std::nullopt};
}

BrewOutputProgressUpdate phaseOnly(CaskOperationPhase phase)
{
    return {phase, std::nullopt, std::nullopt, std::nullopt};
}

// Feeds the chunks at their times and collects what reaches this thread. A
// last chunk for another cask, always parsed, marks the end: results come
// back in order, so everything before it has arrived by then.
class Harness {
public:
    explicit Harness(std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager())
        : aggregator(std::move(fileManager), clock.clock())
    {
    }

    void feed(const QString& token, const TimedChunk& chunk)
    {
        // The time has to be queued before the chunk is handed over. The parse thread may take the
        // chunk up immediately and would otherwise find no time and read 0.
        clock.push(chunk.milliseconds);
        aggregator.ingest(chunk.text, token, [this, token](const BrewOutputProgressUpdate& update) {
            // Only noted here and checked at the end of the test, because the callback cannot end
            // the test function itself.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offThread = true;
            received[token].append(update);
        });
    }

    bool settle()
    {
        // Compares with the number of sentinel updates seen before, so settle() also works when
        // called again on the same harness. qWaitFor() keeps the event loop running, which lets
        // queued results reach this thread, and returns false if none comes in time.
        const int before = received.value(QStringLiteral("sentinel")).size();
        feed(QStringLiteral("sentinel"), {0, QStringLiteral("==> Done\n")});
        return QTest::qWaitFor([&] { return received.value(QStringLiteral("sentinel")).size() > before; });
    }

    // Must stay declared before the aggregator: members are built in this order and destroyed in
    // reverse, and the aggregator is given a function that points into the clock.
    ScriptedClock clock;
    BrewOutputAggregator aggregator;
    QHash<QString, Updates> received;
    bool offThread = false;
};

const QString spinnerLine = QStringLiteral("\u280B Cask acme-editor (2.4.1)                                Downloading  %1/%2\n");

QString terminalLine(const QString& done, const QString& total)
{
    // The two-argument form of arg() fills both places in one pass, so a percent sign in the first
    // value would not be taken for a placeholder.
    return spinnerLine.arg(done, total);
}

} // namespace

namespace tarnova {
// Lets a failed QCOMPARE print an update; Qt Test finds it through the namespace of the argument
// and frees the returned copy. A download of 1 of 10 MB ends in "1000000/10000000 - -" after the
// number of its phase, with a dash for each value that is not set.
char* toString(const BrewOutputProgressUpdate& update)
{
    QStringList parts;
    parts << (update.phase ? QString::number(static_cast<int>(*update.phase)) : QStringLiteral("-"));
    parts << (update.byteProgress
                  ? QStringLiteral("%1/%2").arg(update.byteProgress->completed).arg(update.byteProgress->total)
                  : QStringLiteral("-"));
    parts << update.cachedDownloadPath.value_or(QStringLiteral("-"));
    parts << (update.cachedDownloadSize ? QString::number(*update.cachedDownloadSize) : QStringLiteral("-"));
    return qstrdup(qPrintable(parts.join(u' ')));
}
} // namespace tarnova

Q_DECLARE_METATYPE(QList<TimedChunk>)
Q_DECLARE_METATYPE(Updates)

class tst_BrewOutputAggregator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void throttle_data();
    void throttle();
    void resetStartsAFreshBuffer();
    void cachedDownloadSize_data();
    void cachedDownloadSize();
    void keepsTheLastCharacters();
    void diagnostic_data();
    void diagnostic();
};

void tst_BrewOutputAggregator::throttle_data()
{
    QTest::addColumn<QList<TimedChunk>>("chunks");
    QTest::addColumn<Updates>("expected");

    // The parse at 0 reports byte counts and starts the wait. The chunks at 50 and 99 fall inside
    // it and give no update of their own; the one at 100 is exactly on the limit and is parsed, so
    // 4.0MB follows 1.0MB.
    QTest::newRow("byte progress holds ordinary chunks for 0.1 s")
        << QList<TimedChunk>{{0, terminalLine("1.0MB", "10.0MB")},
                             {50, terminalLine("2.0MB", "10.0MB")},
                             {99, terminalLine("3.0MB", "10.0MB")},
                             {100, terminalLine("4.0MB", "10.0MB")}}
        << Updates{downloading(1'000'000, 10'000'000), downloading(4'000'000, 10'000'000)};
    // Only 1 ms has passed, yet the stage line gets through. The byte counts of the earlier line
    // are still part of the update, as the text before it remains in the buffer.
    QTest::newRow("a new stage is parsed at once")
        << QList<TimedChunk>{{0, terminalLine("1.0MB", "10.0MB")},
                             {1, QStringLiteral("==> Installing Cask acme-editor\n")}}
        << Updates{downloading(1'000'000, 10'000'000),
                   {CaskOperationPhase::performing, BrewProgressParser::ByteCounts{1'000'000, 10'000'000},
                    std::nullopt, std::nullopt}};
    QTest::newRow("verifying is parsed at once")
        << QList<TimedChunk>{{0, terminalLine("1.0MB", "1.0MB")}, {20, QStringLiteral("==> Verifying checksum for Cask acme-editor\n")}}
        << Updates{downloading(1'000'000, 1'000'000),
                   {CaskOperationPhase::verifying, BrewProgressParser::ByteCounts{1'000'000, 1'000'000}, std::nullopt,
                    std::nullopt}};
    // The path does not exist, so the update names the cached file but gives no size for it.
    QTest::newRow("a cached download is parsed at once")
        << QList<TimedChunk>{{0, terminalLine("1.0MB", "1.0MB")}, {20, QStringLiteral("Already downloaded: /nowhere/acme.dmg\n")}}
        << Updates{downloading(1'000'000, 1'000'000),
                   {CaskOperationPhase::usingCachedDownload, BrewProgressParser::ByteCounts{1'000'000, 1'000'000},
                    QStringLiteral("/nowhere/acme.dmg"), std::nullopt}};
    // The first two chunks have no byte counts, so those at 10 and 20 are parsed although little
    // time has passed. The one at 20 has counts and starts the wait: 70 is only 50 ms later and is
    // held, 120 is 100 ms later and gets through.
    QTest::newRow("a parse without byte counts holds nothing back")
        << QList<TimedChunk>{{0, QStringLiteral("==> Downloading https://example.com/acme.dmg\n")},
                             {10, QStringLiteral("######                    9.1%\n")},
                             {20, terminalLine("1.0MB", "10.0MB")},
                             {70, terminalLine("2.0MB", "10.0MB")},
                             {120, terminalLine("3.0MB", "10.0MB")}}
        << Updates{phaseOnly(CaskOperationPhase::checkingDownload), phaseOnly(CaskOperationPhase::checkingDownload),
                   downloading(1'000'000, 10'000'000), downloading(3'000'000, 10'000'000)};
    // Homebrew redraws these about every 0.05 s while the size is unknown.
    QTest::newRow("a download of unknown size keeps the same pace")
        << QList<TimedChunk>{{0, QStringLiteral("==> Fetching downloads for: acme-editor\n")},
                             {5, terminalLine("0.0 B", "-------")},
                             {55, terminalLine("12.3MB", "-------")},
                             {104, terminalLine("20.1MB", "-------")},
                             {105, terminalLine("24.0MB", "-------")}}
        << Updates{phaseOnly(CaskOperationPhase::checkingDownload), phaseOnly(CaskOperationPhase::downloading),
                   phaseOnly(CaskOperationPhase::downloading)};
}

// In the last row the download line at 5 starts the wait even without a total, so those at 55 and
// 104 are held and the one at 105 is parsed. That leaves three updates for five chunks.
void tst_BrewOutputAggregator::throttle()
{
    QFETCH(QList<TimedChunk>, chunks);
    QFETCH(Updates, expected);
    Harness harness;
    for (const TimedChunk& chunk : chunks)
        harness.feed(QStringLiteral("acme-editor"), chunk);
    QVERIFY(harness.settle());
    QCOMPARE(harness.received.value(QStringLiteral("acme-editor")), expected);
    // Updates must be delivered on the thread of the test, even though the parsing happens on
    // another one.
    QVERIFY(!harness.offThread);
}

void tst_BrewOutputAggregator::resetStartsAFreshBuffer()
{
    Harness harness;
    const QString token = QStringLiteral("acme-editor");
    harness.feed(token, {0, QStringLiteral("==> Installing Cask acme-editor\n")});
    // Called straight after feeding, without waiting for the parse. The first update is still
    // expected below, so a reset must neither overtake nor discard a chunk that was handed in
    // before it.
    harness.aggregator.reset(token);
    harness.feed(token, {500, QStringLiteral("==> Purging files for version 2.4.1 of Cask acme-editor\n")});
    // Without the reset the install line would still say performing.
    harness.aggregator.reset(token);
    harness.feed(token, {1000, terminalLine("1.0MB", "10.0MB")});
    harness.aggregator.reset(token);
    // Nor does a forgotten parse hold the next download back.
    harness.feed(token, {1001, terminalLine("2.0MB", "10.0MB")});
    QVERIFY(harness.settle());
    // The purge line on its own matches no phase, so the second update is entirely empty. The last
    // two downloads are 1 ms apart and both arrive.
    QCOMPARE(harness.received.value(token), (Updates{phaseOnly(CaskOperationPhase::performing), BrewOutputProgressUpdate{},
                                                     downloading(1'000'000, 10'000'000),
                                                     downloading(2'000'000, 10'000'000)}));
}

void tst_BrewOutputAggregator::cachedDownloadSize_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<std::optional<qint64>>("size");
    QTest::newRow("a file") << QStringLiteral("acme.dmg") << std::optional<qint64>(1234);
    // The size has to be that of the file behind the link, not of the link itself.
    QTest::newRow("a link to the download") << QStringLiteral("link.dmg") << std::optional<qint64>(1234);
    // A size of 0 is reported as no size at all, just like that of a missing file; the path is
    // passed on in both cases.
    QTest::newRow("an empty file") << QStringLiteral("empty.dmg") << std::optional<qint64>();
    QTest::newRow("a missing file") << QStringLiteral("missing.dmg") << std::optional<qint64>();
}

void tst_BrewOutputAggregator::cachedDownloadSize()
{
    QFETCH(QString, entry);
    QFETCH(std::optional<qint64>, size);
    QTemporaryDir cache;
    QFile file(cache.filePath(QStringLiteral("acme.dmg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    QFile empty(cache.filePath(QStringLiteral("empty.dmg")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(QFile::link(cache.filePath(QStringLiteral("acme.dmg")), cache.filePath(QStringLiteral("link.dmg"))));

    Harness harness;
    const QString path = cache.filePath(entry);
    // Both lines arrive in one chunk and give a single update, in which the later line decides the
    // phase.
    harness.feed(QStringLiteral("acme"),
                 {0, QStringLiteral("==> Downloading https://example.com/acme.dmg\nAlready downloaded: %1\n").arg(path)});
    QVERIFY(harness.settle());
    QCOMPARE(harness.received.value(QStringLiteral("acme")),
             (Updates{{CaskOperationPhase::usingCachedDownload, std::nullopt, path, size}}));
}

void tst_BrewOutputAggregator::keepsTheLastCharacters()
{
    // An install marker pushed out of the kept window no longer counts.
    Harness harness;
    const QString token = QStringLiteral("acme");
    harness.feed(token, {0, QStringLiteral("==> Installing Cask acme\n")});
    // The run of x alone fills the window, so the install line and the start of this very line are
    // both cut off. Nothing recognizable is left and the second update is empty.
    harness.feed(token, {1, QStringLiteral("==> Linking ") + QString(BrewOutputAggregator::bufferLength, u'x')});
    QVERIFY(harness.settle());
    QCOMPARE(harness.received.value(token),
             (Updates{phaseOnly(CaskOperationPhase::performing), BrewOutputProgressUpdate{}}));
}

void tst_BrewOutputAggregator::diagnostic_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    QString lines;
    // Each line has 18 characters, so the loop stops after 167 lines with 3,006 characters.
    for (int i = 0; lines.size() < 3000; ++i)
        lines += QStringLiteral("context line %1\n").arg(i, 4, 10, QLatin1Char('0'));
    const QString error = QStringLiteral("Error: It seems there is already an App at '/Applications/Acme.app'.");
    const QString after = QStringLiteral("\n") + QString(300, u'a');
    const QString excerpt = lines + error + after;
    // The excerpt starts at the first whole line within 600 characters of the error line.
    const qsizetype back = (lines.size() - 1) - 600;
    const QString expectedExcerpt = excerpt.mid(excerpt.indexOf(u'\n', back) + 1);

    QTest::newRow("short output is trimmed") << QStringLiteral("  \n==> Installing\nError: boom\n\n")
                                             << QStringLiteral("==> Installing\nError: boom");
    QTest::newRow("progress and spinner lines are dropped")
        << QStringLiteral("Downloading 1.0MB/2.0MB\n\u280B working\nError: boom")
        << QStringLiteral("Error: boom");
    // The line break and "Error: boom" take up 12 characters, which brings the text to exactly
    // 1,200.
    QTest::newRow("1,200 characters are kept whole")
        << QString(1200 - 12, u'x') + QStringLiteral("\nError: boom") << QString(1200 - 12, u'x') + QStringLiteral("\nError: boom");
    // Each accented letter is an "e" plus a combining mark, two QChars but one character to the
    // reader. The text has 2,388 QChars and must still count as 1,200, so the limit cannot be
    // taken from size().
    QTest::newRow("1,200 accented characters are kept whole")
        << QString(1200 - 12, u'x').replace(u'x', QStringLiteral("e\u0301")) + QStringLiteral("\nError: boom")
        << QString(1200 - 12, u'x').replace(u'x', QStringLiteral("e\u0301")) + QStringLiteral("\nError: boom");
    QTest::newRow("context before the last error line") << excerpt << expectedExcerpt;
    QTest::newRow("without an error line, the last 4,000 characters")
        << QString(1000, u'a') + QString(4000, u'b') << QString(4000, u'b');
    // The error line starts at 301, fewer than 600 characters into the text. The expected result
    // is then the plain tail of 4,000 characters, which no longer contains the error.
    QTest::newRow("an error line too near the start")
        << QString(300, u'a') + QStringLiteral("\nError: boom\n") + QString(4500, u'b')
        << QString(4000, u'b');
    // The error line starts at 301 here too, but the whole text has only 1,813 characters. That is
    // above 1,200 and below 4,000, so the tail covers everything and nothing is lost.
    QTest::newRow("an error near the start of a shorter text")
        << QStringLiteral("first line\n") + QString(289, u'a') + QStringLiteral("\nError: boom\n") + QString(1500, u'b')
        << QStringLiteral("first line\n") + QString(289, u'a') + QStringLiteral("\nError: boom\n") + QString(1500, u'b');
}

void tst_BrewOutputAggregator::diagnostic()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QCOMPARE(BrewOutputAggregator::diagnostic(output), expected);
}

QTEST_GUILESS_MAIN(tst_BrewOutputAggregator)
#include "tst_BrewOutputAggregator.moc"
