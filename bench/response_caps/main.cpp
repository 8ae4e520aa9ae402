// The peak resident memory of a fresh process that asks a server for an
// answer far beyond its cap (an endless body, an endless gzip bomb), read by
// the program's own clients, beside the same process asking nothing and
// asking for a catalogue of today's size, plain and compressed.

#include "catalog/BrewAPIClient.h"
#include "maintenance/LatestReleaseChecker.h"

#include "BenchCatalogue.h"
#include "BusyTurns.h"
#include "EndlessBodyServer.h"
#include "FrameClock.h"
#include "Gzip.h"
#include "LoopbackHttpServer.h"
#include "ResidentMemory.h"
#include "TaskWaiting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace tarnova;
using namespace std::chrono_literals;

namespace {

// Converted with fromLatin1 and joined directly to the catalogue options' own text, so it has to
// stay within Latin-1, and its closing blank line is what separates the two.
const char* const helpText = R"(Prints the peak resident memory of a fresh process that asks a loopback
server for an answer far beyond its cap, read by the program's own clients:
  release, flood    the latest-release document (cap 1 MiB) as an endless
                    body, asked while the GUI thread is busy in turns of
                    20 ms, as it is while the main window is being built;
  catalogue, flood  the catalogue (cap 64 MiB) as an endless body;
  catalogue, bomb   the catalogue as an endless gzip body of zeros, each
                    byte of it unpacking to about a thousand.
Beside them, in the same run: the same process asking nothing, and fetching
and decoding a catalogue of today's size, plain and gzip-compressed. Each
figure is the median over the runs; "sent" is what the server wrote, packed.

Usage:
  bench_response_caps [--generator make-catalogue.py] [--casks N] [--runs N]

)";

// The parser and the command line built for each child both take their option names from these two
// constants, so parent and child can't drift apart.
const QString childOption = QStringLiteral("child");
const QString baseOption = QStringLiteral("base");

// The name is the key that ties everything together: it is passed to the child, compared in
// childMain and looked up in the maps of servers and byte counts. The label is only printed.
struct Case {
    QString name;
    QString label;
};

// Idle has to come first, because its median peak is subtracted in the rows after it; until it has
// run, the figure to subtract is 0. Each name also needs an entry in `bases`, where a missing key
// throws, while one missing from `sent` just counts as 0 bytes.
const std::vector<Case> cases{
    {QStringLiteral("idle"), QStringLiteral("nothing asked")},
    {QStringLiteral("catalogue"), QStringLiteral("catalogue, plain")},
    {QStringLiteral("catalogue-gzip"), QStringLiteral("catalogue, gzip")},
    {QStringLiteral("release-flood"), QStringLiteral("release, flood, GUI busy")},
    {QStringLiteral("catalogue-flood"), QStringLiteral("catalogue, flood")},
    {QStringLiteral("catalogue-bomb"), QStringLiteral("catalogue, gzip bomb")},
};

// What a fetch of the catalogue came to: its casks, or its failure.
QString catalogueOutcome(const QUrl& base)
{
    BrewAPIClient client(base);
    // The failure comes back as a value beside the result, so a fetch that fails still ends in a
    // word for the table and the child goes on to report its peak.
    const auto outcome = test::awaitTask(client.fetchCasks());
    if (outcome.value)
        return QString::number(outcome.value->size()) + QStringLiteral("-casks");
    if (const auto error = outcome.errorAs<URLError>())
        return QStringLiteral("URLError%1").arg(error->code());
    return QStringLiteral("failed");
}

// Runs one case in this process and reports its figures.
int childMain(const QString& name, const QUrl& base)
{
    // Started inside the child's case, so the milliseconds cover making the client and fetching,
    // but not starting the process.
    QElapsedTimer clock;
    clock.start();
    QString outcome = QStringLiteral("none");
    if (name == QLatin1String("release-flood")) {
        // Lives to the end of this block, so the GUI thread stays busy for the whole wait below
        // and not only while the request is made.
        const test::BusyTurns building(20ms);
        LatestReleaseChecker checker(nullptr, base);
        const std::optional<QString> tag =
            test::waitForTask(checker.latestTag(QStringLiteral("Homebrew"), QStringLiteral("brew")));
        outcome = tag ? *tag : QStringLiteral("no-tag");
    } else if (name != QLatin1String("idle")) {
        outcome = catalogueOutcome(base);
    } else {
        // The network's own setup, which every other case pays as well.
        QNetworkAccessManager network;
        Q_UNUSED(network);
    }
    // The peak is a high-water mark, so it can be read here, after the clients are gone, and still
    // include what they held. A failed fetch exits with 0 as well: the parent takes any other
    // status as a broken run and stops, whereas a refused answer is a result to print.
    bench::reportFigures({{QStringLiteral("peak"), QString::number(test::peakResidentMegabytes(), 'f', 1)},
                          {QStringLiteral("milliseconds"), QString::number(clock.elapsed())},
                          {QStringLiteral("outcome"), outcome}});
    return 0;
}

// Sorts its own copy, so the caller's order stays. An even count takes the mean of the middle two:
// 3, 1, 2, 10 gives 2.5. The list must not be empty, which the minimum of one run ensures.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

// One executable plays both parts. Started plainly, it makes the catalogue, starts the servers and
// runs itself again for each measurement; started with the child option, it runs a single case and
// exits. A peak never falls within a process, so cases sharing one would hide each other's
// figures.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(helpText) + QString::fromLatin1(
                                                                        bench::BenchCatalogueOptions::helpText()));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each case (3)."),
                                        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption child(childOption, QStringLiteral("Run one case in this process."),
                                   QStringLiteral("case"));
    const QCommandLineOption base(baseOption, QStringLiteral("The server the case asks."), QStringLiteral("url"));
    const bench::BenchCatalogueOptions catalogueOptions;
    catalogueOptions.addTo(parser);
    parser.addOption(runsOption);
    parser.addOption(child);
    parser.addOption(base);
    parser.process(app);
    // Has to come before the catalogue is generated: a child is given no generator, and a
    // catalogue held in its memory would count towards the peak it is there to measure.
    if (parser.isSet(child))
        return childMain(parser.value(child), QUrl(parser.value(base)));

    // The reason has already been printed by then. Exit status 2 means there was no catalogue, 1
    // that a child run failed.
    const std::optional<bench::BenchCatalogue> catalogue = catalogueOptions.generate(parser);
    if (!catalogue)
        return 2;
    // The servers and both forms of the document belong to the parent, so their memory stays out
    // of the children's peaks.
    test::LoopbackHttpServer plain;
    plain.setRoute(QStringLiteral("/api/cask.json"), {200, catalogue->document, {}});
    const QByteArray packed = test::gzipped(catalogue->document);
    test::LoopbackHttpServer compressed;
    compressed.setRoute(QStringLiteral("/api/cask.json"), {200, packed, {{"Content-Encoding", "gzip"}}});
    test::EndlessBodyServer flood(test::EndlessBodyServer::Body::flood);
    test::EndlessBodyServer bomb(test::EndlessBodyServer::Body::gzipBomb);
    // Functions rather than numbers, because the endless servers' counts grow while the children
    // run. Both flood cases read the same counter, so only the difference across one run belongs
    // to that run.
    const std::map<QString, std::function<qint64()>> sent{
        {QStringLiteral("catalogue"), [&] { return qint64(catalogue->document.size()); }},
        {QStringLiteral("catalogue-gzip"), [&] { return qint64(packed.size()); }},
        {QStringLiteral("release-flood"), [&] { return flood.bytesSent(); }},
        {QStringLiteral("catalogue-flood"), [&] { return flood.bytesSent(); }},
        {QStringLiteral("catalogue-bomb"), [&] { return bomb.bytesSent(); }},
    };
    // Idle has an address too, although it asks nothing, because every child is started with the
    // same pair of options.
    const std::map<QString, QUrl> bases{
        {QStringLiteral("idle"), plain.baseUrl()},
        {QStringLiteral("catalogue"), plain.baseUrl()},
        {QStringLiteral("catalogue-gzip"), compressed.baseUrl()},
        {QStringLiteral("release-flood"), flood.baseUrl()},
        {QStringLiteral("catalogue-flood"), flood.baseUrl()},
        {QStringLiteral("catalogue-bomb"), bomb.baseUrl()},
    };

    // Text that isn't a number converts to 0 and so becomes one run, which keeps the medians from
    // being taken over nothing.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::printf("catalogue: %.1f MB, %.1f MB gzip-compressed; %d runs of each case\n\n",
                double(catalogue->document.size()) / 1e6, double(packed.size()) / 1e6, runs);
    std::printf("%-28s %10s %10s %10s %10s  %s\n", "case", "peak MB", "over idle", "sent MB", "ms", "outcome");
    double idle = 0;
    const QProcessEnvironment environment = bench::benchChildEnvironment();
    for (const Case& each : cases) {
        std::vector<double> peaks;
        std::vector<double> sentMegabytes;
        std::vector<double> milliseconds;
        QString outcome;
        for (int run = 0; run < runs; ++run) {
            // Read before the child starts, to be taken off the count afterwards: a counter going
            // from 30 MB to 42 MB gives 12 MB for this run.
            const qint64 before = sent.count(each.name) ? sent.at(each.name)() : 0;
            const std::optional<QMap<QString, QString>> figures = bench::runBenchChild(
                {QStringLiteral("--") + childOption, each.name, QStringLiteral("--") + baseOption,
                 bases.at(each.name).toString()},
                environment, QStringLiteral("peak"));
            if (!figures)
                return 1;
            peaks.push_back(figures->value(QStringLiteral("peak")).toDouble());
            milliseconds.push_back(figures->value(QStringLiteral("milliseconds")).toDouble());
            const qint64 after = sent.count(each.name) ? sent.at(each.name)() : 0;
            // A catalogue served whole is sent whole; the endless servers count as they write.
            const bool whole = each.name == QLatin1String("catalogue") || each.name == QLatin1String("catalogue-gzip");
            // For a whole catalogue both readings are the same document size and their difference
            // would be 0, so the size itself is used.
            sentMegabytes.push_back(double(whole ? after : after - before) / 1e6);
            // Overwritten by each run, so the table shows the last run's outcome beside medians
            // taken over all of them.
            outcome = figures->value(QStringLiteral("outcome"));
        }
        const double peak = median(peaks);
        // Set before the row is printed, so the idle row shows 0.0 over itself.
        if (each.name == QLatin1String("idle"))
            idle = peak;
        std::printf("%-28s %10.1f %10.1f %10.1f %10.0f  %s\n", qPrintable(each.label), peak, peak - idle,
                    median(sentMegabytes), median(milliseconds), qPrintable(outcome));
        // Shows each row as soon as its case is done, even when the output goes to a pipe or a
        // file and would otherwise wait in the buffer.
        std::fflush(stdout);
    }
    return 0;
}
