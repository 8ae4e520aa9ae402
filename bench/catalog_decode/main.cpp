// Decodes a full-size cask catalogue into Cask records and sets the time
// beside peers that parse the same bytes in the same run: Qt's JSON reader,
// Python's json.loads and simdjson's parse without building any record.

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

const char* const helpText = R"(Decodes a cask catalogue of today's shape and size into Cask records and
prints the median time of each step, beside peers that parse the same bytes
in the same run: QJsonDocument::fromJson, Python's json.loads (in a python3
child that times the parse alone) and simdjson's parse without records.

Usage:
  bench_catalog_decode CATALOGUE.json
  bench_catalog_decode --generator make-catalogue.py
  TARNOVA_CATALOGUE_GENERATOR=make-catalogue.py bench_catalog_decode

Without CATALOGUE.json the bench writes a catalogue into a temporary folder
by running the generator (python3 GENERATOR OUT.json), named by --generator
or by the environment variable TARNOVA_CATALOGUE_GENERATOR.)";

// Python's side: read the file, time json.loads alone, print the median in seconds.
const char* const pythonScript = R"(import json, statistics, sys, time
data = open(sys.argv[1], 'rb').read()
times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    json.loads(data)
    times.append(time.perf_counter() - start)
print(statistics.median(times))
)";

// The median of runs timings of work; prepare runs untimed before each.
double medianMilliseconds(int runs, const std::function<void()>& work, const std::function<void()>& prepare = [] {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

std::optional<double> pythonMedianMilliseconds(const QString& path, int runs)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonScript), path, QString::number(runs)});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(seconds * 1000) : std::nullopt;
}

bool generateCatalogue(const QString& generator, const QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("python3"), {generator, output});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per measurement (default 10)."),
                                        QStringLiteral("count"), QStringLiteral("10"));
    parser.addOption(generatorOption);
    parser.addOption(runsOption);
    parser.process(app);

    QTextStream out(stdout);
    const int runs = std::max(1, parser.value(runsOption).toInt());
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

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out << "Cannot read " << path << "\n";
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const size_t length = size_t(bytes.size());
    // simdjson reads a little past the end; its peers get that room up front.
    QByteArray padded = bytes;
    padded.append(simdjson::SIMDJSON_PADDING, '\0');

    qsizetype caskCount = 0;
    try {
        caskCount = tarnova::decodeCaskCatalogue(bytes).size();
    } catch (const tarnova::Error& error) {
        out << "The catalogue does not decode: " << error.what() << "\n";
        return 1;
    }

    // The decoder takes over the buffer it is given, as it does a response
    // body: each run gets its own copy, made before the clock starts.
    QByteArray input;
    QList<tarnova::Cask> decoded;
    const double decode = medianMilliseconds(
        runs, [&] { decoded = tarnova::decodeCaskCatalogue(std::move(input)); },
        [&] {
            decoded = {};
            input = QByteArray(bytes.constData(), bytes.size());
        });
    if (decoded.size() != caskCount)
        return 1;

    const std::optional<double> python = pythonMedianMilliseconds(path, runs);
    const double qtJson = medianMilliseconds(runs, [&] { QJsonDocument::fromJson(bytes); });
    const double domFresh = medianMilliseconds(runs, [&] {
        simdjson::dom::parser dom;
        simdjson::dom::element root;
        if (dom.parse(padded.constData(), length, false).get(root))
            qFatal("simdjson rejects the catalogue");
    });
    simdjson::dom::parser reusedDom;
    const double domReused = medianMilliseconds(runs, [&] {
        simdjson::dom::element root;
        if (reusedDom.parse(padded.constData(), length, false).get(root))
            qFatal("simdjson rejects the catalogue");
    });
    const double indexFresh = medianMilliseconds(runs, [&] {
        simdjson::ondemand::parser onDemand;
        simdjson::ondemand::document document;
        if (onDemand.iterate(padded.constData(), length, size_t(padded.size())).get(document))
            qFatal("simdjson rejects the catalogue");
    });

    out << QStringLiteral("catalogue: %1 casks, %2 MB; median of %3 runs\n\n")
               .arg(caskCount)
               .arg(double(bytes.size()) / 1e6, 0, 'f', 1)
               .arg(runs);
    const auto line = [&](const QString& label, double ms) {
        out << QStringLiteral("  %1 %2 ms   %3x the decode\n")
                   .arg(label, -52)
                   .arg(ms, 9, 'f', 2)
                   .arg(ms / decode, 6, 'f', 2);
    };
    out << QStringLiteral("  %1 %2 ms\n").arg(QStringLiteral("decode into Cask records"), -52).arg(decode, 9, 'f', 2);
    if (python)
        line(QStringLiteral("Python json.loads"), *python);
    else
        out << "  Python json.loads: no python3 found\n";
    line(QStringLiteral("QJsonDocument::fromJson"), qtJson);
    line(QStringLiteral("simdjson DOM parse, new parser (as one decode)"), domFresh);
    line(QStringLiteral("simdjson DOM parse, parser reused from the last run"), domReused);
    line(QStringLiteral("simdjson on-demand indexing alone, new parser"), indexFresh);
    return 0;
}
