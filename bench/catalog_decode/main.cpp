// Decodes a full-size cask catalogue into Cask records the way the catalogue
// loader does, and sets the time beside peers measured in the same run:
// Python's json.loads, simdjson's bare parse with a kept parser, Qt's JSON
// reader, and the first decode and the first json.loads of a fresh process.

#include "catalog/CaskDecoding.h"
#include "support/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <simdjson.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

const char* const helpText = R"(Decodes a cask catalogue of today's shape and size into Cask records with a
kept decoder, as the catalogue loader does, and prints the simdjson kernel in
use and the median time of each step beside peers that parse the same bytes in
the same run: Python's json.loads (in a python3 child that times the parse
alone), simdjson's bare parse with a kept parser and QJsonDocument::fromJson;
then the first decode in a fresh process beside the first json.loads in a
fresh python3.

Usage:
  bench_catalog_decode CATALOGUE.json
  bench_catalog_decode --generator make-catalogue.py
  TARNOVA_CATALOGUE_GENERATOR=make-catalogue.py bench_catalog_decode

Without CATALOGUE.json the bench writes a catalogue into a temporary folder
by running the generator (python3 GENERATOR OUT.json), named by --generator
or by the environment variable TARNOVA_CATALOGUE_GENERATOR.)";

// Python's side: read the file, time json.loads alone, print each time in milliseconds.
const char* const pythonScript = R"(import json, sys, time
data = open(sys.argv[1], 'rb').read()
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    json.loads(data)
    print((time.perf_counter() - start) * 1000)
)";

// Every measurement is taken in this many rounds, one after the other, so
// that a shared machine's changing load falls on all of them alike.
constexpr int rounds = 3;

// The mode in which the bench runs as its own fresh process.
const QString firstDecodeOption = QStringLiteral("first-decode");

// Takes a copy, so the caller's values keep their order while this one is sorted. The list must
// not be empty: with no values, middle - 1 would wrap round. An even count averages the two middle
// ones, so 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Adds runs timings of work to times, in milliseconds; prepare runs untimed before each.
void time(std::vector<double>& times, int runs, const std::function<void()>& work,
          const std::function<void()>& prepare = [] {})
{
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}

// The numbers a child printed, one a line, or nothing when it failed.
std::optional<std::vector<double>> runForNumbers(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // No time limit: the wait lasts as long as the child. A program that could not be started, one
    // that crashed and one that ended with a code other than 0 all give nothing.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    std::vector<double> values;
    // Empty output still yields one empty line, which is no number, so a child that printed
    // nothing counts as failed.
    for (const QByteArray& line : process.readAllStandardOutput().trimmed().split('\n')) {
        bool ok = false;
        values.push_back(line.trimmed().toDouble(&ok));
        if (!ok)
            return std::nullopt;
    }
    return values;
}

std::optional<double> runForNumber(const QString& program, const QStringList& arguments)
{
    const std::optional<std::vector<double>> values = runForNumbers(program, arguments);
    // Anything but a single number is refused, so a child must print nothing else on its standard
    // output.
    return values && values->size() == 1 ? std::optional<double>(values->front()) : std::nullopt;
}

// The median over fresh processes of what each printed.
std::optional<double> freshProcessMedian(int processes, const QString& program, const QStringList& arguments)
{
    // The processes run one after the other, so they do not compete with each other. One failure
    // gives up the whole figure instead of taking a median of fewer values; processes must be at
    // least 1, which main sees to.
    std::vector<double> values;
    for (int i = 0; i < processes; ++i) {
        const std::optional<double> value = runForNumber(program, arguments);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return median(values);
}

bool generateCatalogue(const QString& generator, const QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("python3"), {generator, output});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The body as the loader holds it: read with room for the padding after it.
std::optional<QByteArray> readBody(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return tarnova::readForDecoding(file);
}

// A fresh process's first decode: a new decoder, fresh memory, the whole catalogue.
int firstDecode(const QString& path)
{
    // Runs in the child that freshProcessMedian starts. The file is read before the clock starts,
    // while making the decoder is inside the timed part, since a fresh process has to pay for that
    // as well.
    std::optional<QByteArray> body = readBody(path);
    if (!body)
        return 1;
    QElapsedTimer timer;
    timer.start();
    tarnova::CaskDocumentDecoder decoder;
    const QList<tarnova::Cask> casks = decoder.decodeCaskCatalogue(*body);
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    // The time was taken before this, so printing is not in it. This one number is all that may go
    // to standard output.
    QTextStream(stdout) << milliseconds << "\n";
    // An empty list makes the parent drop the figure, as a decode of nothing would look very fast.
    return casks.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(helpText));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("catalogue"), QStringLiteral("The catalogue document to decode."),
                                 QStringLiteral("[CATALOGUE.json]"));
    const QCommandLineOption generatorOption(
        QStringLiteral("generator"), QStringLiteral("The catalogue generator to run when no catalogue is given."),
        QStringLiteral("script"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per measurement (default 15)."),
                                        QStringLiteral("count"), QStringLiteral("15"));
    const QCommandLineOption processesOption(QStringLiteral("processes"),
                                             QStringLiteral("Fresh processes per first-run figure (default 7)."),
                                             QStringLiteral("count"), QStringLiteral("7"));
    const QCommandLineOption firstOption(firstDecodeOption,
                                         QStringLiteral("Print the time of this process's first decode of the file."),
                                         QStringLiteral("file"));
    parser.addOption(generatorOption);
    parser.addOption(runsOption);
    parser.addOption(processesOption);
    parser.addOption(firstOption);
    parser.process(app);
    if (parser.isSet(firstOption))
        return firstDecode(parser.value(firstOption));

    QTextStream out(stdout);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int processes = std::max(1, parser.value(processesOption).toInt());
    // Kept to the end of main: the Python runs and the fresh processes open the generated file
    // again by its path.
    QTemporaryDir scratch;
    QString path = parser.positionalArguments().value(0);
    if (path.isEmpty()) {
        QString generator = parser.value(generatorOption);
        if (generator.isEmpty())
            generator = qEnvironmentVariable("TARNOVA_CATALOGUE_GENERATOR");
        if (generator.isEmpty()) {
            out << "No catalogue given and no generator named.\n\n" << parser.helpText();
            return 2;
        }
        path = scratch.filePath(QStringLiteral("cask.json"));
        if (!generateCatalogue(generator, path)) {
            out << "The generator failed: " << generator << "\n";
            return 1;
        }
    }

    const std::optional<QByteArray> read = readBody(path);
    if (!read) {
        out << "Cannot read " << path << "\n";
        return 1;
    }
    // Shares the buffer readBody made, spare room included, which is what bytes.capacity() hands
    // on to each timed input below.
    const QByteArray bytes = *read;
    const size_t length = size_t(bytes.size());
    // simdjson reads a little past the end; its bare parses get that room up front.
    QByteArray padded = bytes;
    // Appending gives padded a buffer of its own and leaves bytes as it was. length still counts
    // the document alone, so the parsers take these zeros as room and not as content.
    padded.append(simdjson::SIMDJSON_PADDING, '\0');

    tarnova::CaskDocumentDecoder decoder;
    qsizetype caskCount = 0;
    try {
        // This decode is not timed. It shows early whether the catalogue decodes at all, supplies
        // the count the last timed decode is checked against, and lets the decoder set up what it
        // keeps before the first measurement.
        QByteArray warmUp = bytes;
        caskCount = decoder.decodeCaskCatalogue(warmUp).size();
    } catch (const tarnova::Error& error) {
        out << "The catalogue does not decode: " << error.what() << "\n";
        return 1;
    }

    // Each run decodes a body of its own, with the same spare room, made
    // before the clock starts, as the loader holds a response body; it is
    // freed, like the last run's casks, before the next run, as a reload
    // frees the list it replaces.
    QByteArray input;
    QList<tarnova::Cask> decoded;
    // The result goes into an outer variable that freshInput has emptied, so neither freeing the
    // previous casks nor dropping the new ones falls into the time.
    const auto decodeOnce = [&] { decoded = decoder.decodeCaskCatalogue(input); };
    const auto freshInput = [&] {
        decoded = {};
        input = QByteArray();
        // Room is reserved before the bytes go in, so the append fills that buffer without moving
        // to a tighter one, and the spare space behind the body remains.
        input.reserve(bytes.capacity());
        input.append(bytes);
    };
    simdjson::dom::parser keptTape;
    const auto parseOnce = [&] {
        simdjson::dom::element root;
        // The false tells simdjson that the padding is already there, so it parses in place rather
        // than copying the document first. Without the zeros added above it could read past the
        // buffer.
        if (keptTape.parse(padded.constData(), length, false).get(root))
            qFatal("simdjson rejects the catalogue");
    };
    simdjson::ondemand::parser keptIndex;
    const auto indexOnce = [&] {
        simdjson::ondemand::document document;
        // On-demand parsing finds the structure here and leaves the values until they are asked
        // for. Nothing asks for them, so this is the cost of the index alone. The last argument is
        // the whole buffer's size, padding included, from which simdjson sees that there is room.
        if (keptIndex.iterate(padded.constData(), length, size_t(padded.size())).get(document))
            qFatal("simdjson rejects the catalogue");
    };
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Whole-number division: 15 runs make 5 in each of 3 rounds, 16 make 5 as well, and 2 make 1,
    // so 3 runs in all. The heading therefore prints runsPerRound times rounds and not the number
    // asked for.
    const int runsPerRound = std::max(1, runs / rounds);
    std::vector<double> decodeTimes, parseTimes, indexTimes, qtTimes, pythonTimes;
    bool pythonFailed = python.isEmpty();
    for (int round = 0; round < rounds; ++round) {
        time(decodeTimes, runsPerRound, decodeOnce, freshInput);
        time(parseTimes, runsPerRound, parseOnce);
        time(indexTimes, runsPerRound, indexOnce);
        time(qtTimes, runsPerRound, [&] { QJsonDocument::fromJson(bytes); });
        if (!pythonFailed) {
            // One interpreter does a whole round, timing itself around json.loads, so its start
            // and the reading of the file are left out. A failure in one round stops the later
            // ones and voids the Python figure, even if earlier rounds gave times.
            const std::optional<std::vector<double>> loads = runForNumbers(
                python, {QStringLiteral("-c"), QString::fromLatin1(pythonScript), path, QString::number(runsPerRound)});
            pythonFailed = !loads;
            if (loads)
                pythonTimes.insert(pythonTimes.end(), loads->begin(), loads->end());
        }
    }
    // The last timed decode has to give as many casks as the untimed one, or the times would stand
    // for different work.
    if (decoded.size() != caskCount)
        return 1;
    const double decode = median(decodeTimes);
    const double bareParse = median(parseTimes);
    const double indexOnly = median(indexTimes);
    const double qtJson = median(qtTimes);
    // Zero when there is no python3 to measure.
    const double pythonLoads = pythonFailed ? 0 : median(pythonTimes);

    const std::optional<double> firstDecodeFresh = freshProcessMedian(
        processes, QCoreApplication::applicationFilePath(), {QStringLiteral("--") + firstDecodeOption, path});
    const QString firstLoadsScript = QStringLiteral(
        "import json, sys, time\ndata = open(sys.argv[1], 'rb').read()\nstart = time.perf_counter()\n"
        "json.loads(data)\nprint((time.perf_counter() - start) * 1000)\n");
    const std::optional<double> firstLoadsFresh =
        python.isEmpty() ? std::nullopt
                         : freshProcessMedian(processes, python, {QStringLiteral("-c"), firstLoadsScript, path});

    QStringList kernels;
    for (const simdjson::implementation* kernel : simdjson::get_available_implementations())
        if (kernel->supported_by_runtime_system())
            kernels << QString::fromStdString(kernel->name());
    out << QStringLiteral("catalogue: %1 casks, %2 MB; median of %3 runs in %4 interleaved rounds, %5 fresh processes\n")
               .arg(caskCount)
               .arg(double(bytes.size()) / 1e6, 0, 'f', 1)
               .arg(runsPerRound * rounds)
               .arg(rounds)
               .arg(processes);
    out << QStringLiteral("kernel: %1, chosen at run time among those this processor runs (%2)\n\n")
               .arg(tarnova::CaskDocumentDecoder::kernel(), kernels.join(QStringLiteral(", ")));

    // The negative width sets labels flush left in 48 columns; times are set right in 9 with two
    // decimals, so 41.5 appears as 41.50 after four spaces.
    const auto line = [&](const QString& label, double ms, const QString& note = {}) {
        out << QStringLiteral("  %1 %2 ms   %3\n").arg(label, -48).arg(ms, 9, 'f', 2).arg(note);
    };
    // The peer's time goes on top where the note says faster, the decode's where it says as long:
    // json.loads at 600 ms against a decode of 50 ms gives 12.00x, and that decode against a parse
    // of 40 ms gives 1.25x.
    const auto times = [](double ratio) { return QStringLiteral("%1x").arg(ratio, 0, 'f', 2); };
    line(QStringLiteral("decode into Cask records, kept decoder"), decode);
    if (pythonLoads > 0)
        line(QStringLiteral("Python json.loads"), pythonLoads,
             QStringLiteral("the decode is %1 faster (goal: 10x or more)").arg(times(pythonLoads / decode)));
    else
        out << "  Python json.loads: no python3 found\n";
    line(QStringLiteral("bare parse, kept parser (simdjson DOM)"), bareParse,
         QStringLiteral("the decode takes %1 as long (goal: 2x or less)").arg(times(decode / bareParse)));
    line(QStringLiteral("simdjson on-demand index alone, kept parser"), indexOnly);
    line(QStringLiteral("QJsonDocument::fromJson"), qtJson,
         QStringLiteral("the decode is %1 faster").arg(times(qtJson / decode)));
    out << "\n";
    // Zero stands for a figure that could not be had, so the tests below choose the text and keep
    // the ratio from dividing by zero.
    const double first = firstDecodeFresh.value_or(0);
    const double firstLoads = firstLoadsFresh.value_or(0);
    if (first > 0)
        line(QStringLiteral("first decode in a fresh process"), first);
    else
        out << "  first decode in a fresh process: the child failed\n";
    if (first > 0 && firstLoads > 0)
        line(QStringLiteral("first json.loads in a fresh python3"), firstLoads,
             QStringLiteral("the decode is %1 faster").arg(times(firstLoads / first)));
    return 0;
}
