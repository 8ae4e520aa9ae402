// Pushes a long replay of brew's download progress through the output
// aggregator and the progress merge as a run does, and prints the throughput
// and how much of the GUI thread the aggregation takes per second of output.
// The peer is the same parsing done on the GUI thread instead. Prints
// medians; it is not a test.

#include "homebrew/BrewOutputAggregator.h"
#include "homebrew/CaskOperationStore.h"
#include "homebrew/HomebrewMutationCoordinator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

using namespace tarnova;

namespace {

// Homebrew redraws a download's progress line about every 0.05 s.
constexpr double redrawSeconds = 0.05;
const QString parseThreadName = QStringLiteral("com.tarnova.brew-parse");

QStringList fixtureLines(const QString& name)
{
    QFile file(QStringLiteral(TARNOVA_PROGRESS_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Times the GUI thread's deliveries to the aggregator (its parse results
// and what they set off in the store) and everything the parse thread does.
class TimingApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    QObject* aggregator = nullptr;
    qint64 aggregatorNanoseconds = 0;
    std::atomic<qint64> parseNanoseconds = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        thread_local const bool onParseThread = QThread::currentThread()->objectName() == parseThreadName;
        if (receiver != aggregator && !onParseThread)
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        if (onParseThread)
            parseNanoseconds += timer.nsecsElapsed();
        else
            aggregatorNanoseconds += timer.nsecsElapsed();
        return handled;
    }
};

// The replay: cleaned brew output as the collector hands it on, with the
// end of every progress redraw noted for the output clock.
struct Replay {
    QString text;
    std::vector<qsizetype> redrawEnds;
    qint64 bytes = 0;
    qint64 markers = 0;

    void line(const QString& text_, bool redraw = false)
    {
        text += text_;
        text += u'\n';
        bytes += text_.toUtf8().size() + 1;
        if (redraw)
            redrawEnds.push_back(text.size());
        else if (text_.contains(QLatin1String("==>")) || text_.contains(QLatin1String("Verifying"))
                 || text_.contains(QLatin1String("Already downloaded:")))
            ++markers;
    }

    // Redraws finished by the end of a chunk that ends at `end`.
    qint64 redrawsBefore(qsizetype end) const
    {
        return std::upper_bound(redrawEnds.begin(), redrawEnds.end(), end) - redrawEnds.begin();
    }
};

QString megabytes(double value)
{
    return QString::asprintf("%.1fMB", value);
}

// Builds the replay from real output of both eras: curl's bar before
// Homebrew 5 (with its zigzag meter while the size is unknown), Homebrew 5's
// own progress lines with the Braille spinner, and cached downloads.
Replay buildReplay(qint64 targetBytes)
{
    const QStringList curl = fixtureLines(QStringLiteral("install-curl-bar-2016.txt"));
    const QStringList zigzag = fixtureLines(QStringLiteral("install-curl-unknown-size-2025.txt"));
    const QStringList terminal = fixtureLines(QStringLiteral("install-terminal-progress-format.txt"));
    const QStringList cached = fixtureLines(QStringLiteral("install-cached-download-2022.txt"));
    const QStringList upgrade = fixtureLines(QStringLiteral("upgrade-verbose-2020.txt"));
    const QString fullBar = curl.at(1);
    const qsizetype barWidth = fullBar.indexOf(u' ');
    // Spinner frames as brew draws them; the fixture's own come first.
    const QString spinner = QStringLiteral("\u280B\u2819\u281A\u281E\u2839\u2838\u283C\u2834\u2826\u2827\u2807\u280F");
    const QString terminalHead = terminal.at(1).left(terminal.at(1).indexOf(QLatin1String("Downloading")));
    const qsizetype cellStart = terminalHead.indexOf(u')') + 2;
    const qsizetype cellWidth = terminalHead.size() - cellStart - 1;

    QRandomGenerator random(20260101);
    Replay replay;
    for (int episode = 0; replay.bytes < targetBytes; ++episode) {
        const int redraws = random.bounded(200, 2000);
        switch (episode % 5) {
        case 0:
        case 1: {
            replay.line(curl.at(0));
            for (int i = 0; i < 5; ++i)
                replay.line(zigzag.at(2), true);
            for (int i = 1; i <= redraws; ++i) {
                const double percent = 100.0 * i / redraws;
                const qsizetype hashes = qsizetype(barWidth * percent / 100.0);
                replay.line(QString(hashes, u'#') + QString(barWidth - hashes, u' ') + QString::asprintf(" %5.1f%%", percent),
                            true);
            }
            replay.line(curl.at(2));
            replay.line(curl.at(3));
            replay.line(curl.at(5));
            break;
        }
        case 2:
        case 3: {
            const double total = 5.0 + random.bounded(895.0);
            replay.line(terminal.at(0));
            for (int i = 0; i < 10; ++i) {
                QString head = terminalHead;
                head[0] = spinner.at(i % spinner.size());
                replay.line(head + QStringLiteral("Downloading %1/-------").arg(megabytes(total * i / 400).rightJustified(7)),
                            true);
            }
            for (int i = 1; i <= redraws; ++i) {
                const double done = total * i / redraws;
                QString head = terminalHead;
                head[0] = spinner.at(i % spinner.size());
                const qsizetype cells = qsizetype(cellWidth * done / total);
                head.replace(cellStart, cells, QString(cells, u'#'));
                replay.line(head + QStringLiteral("Downloading %1/%2")
                                       .arg(megabytes(done).rightJustified(7), megabytes(total).rightJustified(7)),
                            true);
            }
            replay.line(terminal.at(5));
            replay.line(terminal.at(6));
            break;
        }
        default:
            for (const QString& line : cached)
                replay.line(line);
            for (const QString& line : upgrade)
                replay.line(line, line.startsWith(u'#'));
            break;
        }
    }
    return replay;
}

struct Chunk {
    QString text;
    std::chrono::steady_clock::time_point outputTime;
};

// The output clock: each chunk is stamped with the time its last redraw
// would have been drawn, and the parse thread takes the stamps in order.
class OutputClock {
public:
    void push(std::chrono::steady_clock::time_point time)
    {
        const std::lock_guard lock(mutex_);
        times_.push_back(time);
    }

    BrewOutputAggregator::Clock clock()
    {
        return [this] {
            const std::lock_guard lock(mutex_);
            const auto time = times_.front();
            times_.pop_front();
            return time;
        };
    }

private:
    std::mutex mutex_;
    std::deque<std::chrono::steady_clock::time_point> times_;
};

QList<Chunk> chunksOf(const Replay& replay, bool lineByLine)
{
    QRandomGenerator random(7);
    QList<Chunk> chunks;
    qsizetype start = 0;
    while (start < replay.text.size()) {
        qsizetype end = lineByLine ? replay.text.indexOf(u'\n', start) + 1
                                   : std::min(replay.text.size(), start + qsizetype(random.bounded(2048, 6144)));
        if (end <= 0)
            end = replay.text.size();
        // A read never ends inside a character.
        if (end < replay.text.size() && replay.text.at(end - 1).isHighSurrogate())
            ++end;
        const auto output = std::chrono::duration<double>(replay.redrawsBefore(end) * redrawSeconds);
        chunks.append({replay.text.mid(start, end - start),
                       std::chrono::steady_clock::time_point(
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(output))});
        start = end;
    }
    return chunks;
}

struct Figures {
    double wallSeconds = 0;
    double ingestSeconds = 0;
    double deliverySeconds = 0;
    double parseSeconds = 0;
    qint64 updates = 0;
};

// One run: a thread standing for the collector hands the chunks to the GUI
// thread, which gives each to the aggregator; every parse result is merged
// into a running cask's progress.
Figures runOnce(TimingApplication& app, const QList<Chunk>& chunks)
{
    OutputClock clock;
    CaskOperationStore store;
    auto aggregator = std::make_shared<BrewOutputAggregator>(FileManager::sharedDefaultManager(), clock.clock());
    HomebrewMutationCoordinator coordinator(&store, nullptr, {}, {}, nullptr, aggregator);
    const QString token = QStringLiteral("acme-editor");
    store.apply(CaskOperationEvent::start({token, QStringLiteral("Acme Editor"), CaskAction::installing,
                                           CaskOperationPhase::preparing, std::nullopt, std::nullopt},
                                          true),
                token);

    app.aggregator = aggregator.get();
    app.aggregatorNanoseconds = 0;
    app.parseNanoseconds = 0;
    Figures figures;
    qint64 ingestNanoseconds = 0;
    QEventLoop loop;
    QObject receiver;
    const auto onProgress = [&](const BrewOutputProgressUpdate& update) {
        ++figures.updates;
        coordinator.applyProgressUpdate(update, token);
    };
    const auto deliver = [&](const Chunk& chunk) {
        clock.push(chunk.outputTime);
        QElapsedTimer timer;
        timer.start();
        aggregator->ingest(chunk.text, token, onProgress);
        ingestNanoseconds += timer.nsecsElapsed();
    };

    QElapsedTimer wall;
    wall.start();
    std::unique_ptr<QThread> collector(QThread::create([&] {
        for (const Chunk& chunk : chunks)
            QMetaObject::invokeMethod(&receiver, [&deliver, &chunk] { deliver(chunk); }, Qt::QueuedConnection);
        // A stage marker for another cask is always parsed; its result comes
        // back after every earlier one.
        QMetaObject::invokeMethod(&receiver, [&] {
            clock.push(chunks.constLast().outputTime);
            aggregator->ingest(QStringLiteral("==> Done\n"), QStringLiteral("end"),
                               [&](const BrewOutputProgressUpdate&) { loop.quit(); });
        }, Qt::QueuedConnection);
    }));
    collector->start();
    loop.exec();
    figures.wallSeconds = wall.nsecsElapsed() / 1e9;
    collector->wait();
    app.aggregator = nullptr;

    figures.ingestSeconds = ingestNanoseconds / 1e9;
    figures.deliverySeconds = app.aggregatorNanoseconds / 1e9;
    figures.parseSeconds = app.parseNanoseconds / 1e9;
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void measure(TimingApplication& app, const Replay& replay, bool lineByLine, int runs)
{
    const QList<Chunk> chunks = chunksOf(replay, lineByLine);
    std::vector<double> wall, gui, parse, updates;
    for (int run = 0; run < runs; ++run) {
        const Figures figures = runOnce(app, chunks);
        wall.push_back(figures.wallSeconds);
        gui.push_back(figures.ingestSeconds + figures.deliverySeconds);
        // Without the parse thread the GUI thread would do its work and the deliveries.
        parse.push_back(figures.parseSeconds + figures.deliverySeconds);
        updates.push_back(double(figures.updates));
    }
    const double outputSeconds = replay.redrawEnds.size() * redrawSeconds;
    const double megabytesIn = replay.bytes / 1e6;
    std::printf("\n%s: %lld chunks, %.0f parse results delivered (median of %d runs)\n",
                lineByLine ? "one redraw per read, as brew prints at its own pace"
                           : "reads of 2 to 6 KB, as the collector takes a backlog",
                qlonglong(chunks.size()), median(updates), runs);
    std::printf("  throughput: %.1f MB/s (%.2f s for %.1f MB)\n", megabytesIn / median(wall), median(wall), megabytesIn);
    std::printf("  GUI thread (ingest, results, store): %.1f ms in all, %.4f ms per second of output (%.5f%%)\n",
                median(gui) * 1e3, median(gui) * 1e3 / outputSeconds, 100.0 * median(gui) / outputSeconds);
    std::printf("  GUI thread share of the wall time while pushed at full speed: %.2f%%\n",
                100.0 * median(gui) / median(wall));
    std::printf("  peer, the same parsing on the GUI thread: %.1f ms in all, %.4f ms per second of output (%.5f%%)\n",
                median(parse) * 1e3, median(parse) * 1e3 / outputSeconds, 100.0 * median(parse) / outputSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    TimingApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pushes a replay of brew's download progress through the output aggregator and prints "
                       "throughput and GUI-thread time per second of output."));
    parser.addHelpOption();
    QCommandLineOption sizeOption(QStringLiteral("megabytes"), QStringLiteral("Size of the replay (default 50)."),
                                  QStringLiteral("MB"), QStringLiteral("50"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per arrangement (default 3)."),
                                  QStringLiteral("N"), QStringLiteral("3"));
    parser.addOption(sizeOption);
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    const Replay replay = buildReplay(qint64(parser.value(sizeOption).toDouble() * 1e6));
    std::printf("replay: %.1f MB, %lld progress redraws (%.1f hours of output at one redraw per %.2f s), "
                "%lld stage lines\n",
                replay.bytes / 1e6, qlonglong(replay.redrawEnds.size()),
                replay.redrawEnds.size() * redrawSeconds / 3600, redrawSeconds, qlonglong(replay.markers));
    measure(app, replay, false, runs);
    measure(app, replay, true, runs);
    return 0;
}
