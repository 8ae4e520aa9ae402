/*
 * Obtains a cask catalogue for the benchmarks, serves it over loopback HTTP, and runs the calling
 * program again as a measured child. The catalogue comes from a Python generator, which writes
 * both the document and its install counts, or from an existing file, for which the counts are
 * made up here; either way the tokens are read out of the document. The server takes the finished
 * catalogue and uses the token order to decide which casks get icons. A child's figures come from
 * its standard output and count only after a clean exit. Failing to get a catalogue or to finish a
 * run is printed to standard error and returned as an empty optional.
 */
#include "BenchCatalogue.h"

#include "FrameClock.h"
#include "PlainQuickProgram.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace tarnova::bench {

// Call this before the parser processes the command line, since generate() reads both options back
// from the same parser.
void BenchCatalogueOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOption(generator_);
    parser.addOption(casks_);
}

const char* BenchCatalogueOptions::helpText()
{
    return R"(The catalogue is written at the start by the catalogue generator, named by
--generator or TARNOVA_CATALOGUE_GENERATOR (python3 GENERATOR OUT.json
--casks N --analytics COUNTS.json); --casks N makes a smaller one.)";
}

std::optional<BenchCatalogue> BenchCatalogueOptions::generate(const QCommandLineParser& parser) const
{
    // The option wins over the environment variable, which is looked at only when the option is
    // empty.
    QString generator = parser.value(generator_);
    if (generator.isEmpty())
        generator = qEnvironmentVariable("TARNOVA_CATALOGUE_GENERATOR");
    if (generator.isEmpty()) {
        std::fprintf(stderr, "No catalogue generator named.\n\n%s", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    bool ok = false;
    const int casks = parser.value(casks_).toInt(&ok);
    // Text that isn't a number, zero and negative numbers all fall back to the full size, so
    // `--casks 0` does not make an empty catalogue.
    return generateBenchCatalogue(generator, ok && casks > 0 ? casks : todaysSize);
}

namespace {

// Empty only when the file can't be opened; a file without content gives an empty array, which
// callers take as read.
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<BenchCatalogue> generateBenchCatalogue(const QString& generator, int casks)
{
    // Deleted with everything in it when the function returns, so both files are read into memory
    // before then.
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("cask.json"));
    const QString counts = folder.filePath(QStringLiteral("cask-install-365d.json"));
    QProcess process;
    // The generator's messages go straight to this program's own output as it runs.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("python3"), {generator, document, QStringLiteral("--casks"), QString::number(casks),
                                              QStringLiteral("--analytics"), counts});
    // Waits without a time limit, since a large catalogue may take long. A python3 that can't be
    // started makes the wait itself fail.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "The catalogue generator failed: %s\n", qPrintable(generator));
        return std::nullopt;
    }
    std::optional<QByteArray> documentBytes = readAll(document);
    std::optional<QByteArray> countBytes = readAll(counts);
    if (!documentBytes || !countBytes) {
        std::fprintf(stderr, "The catalogue generator wrote nothing.\n");
        return std::nullopt;
    }
    BenchCatalogue catalogue{std::move(*documentBytes), std::move(*countBytes), {}};
    // Read from the catalogue's own document, because the local bytes have just been moved into
    // it.
    catalogue.tokens = catalogueTokens(catalogue.document);
    return catalogue;
}

namespace {

// The year's install counts for `tokens`, the first the most installed.
QByteArray installCounts(const QStringList& tokens)
{
    // The counts fall by 37 from one token to the next and end at 37, so none is zero and no two
    // are equal: three tokens get 111, 74 and 37.
    const int count = int(tokens.size());
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{QStringLiteral("number"), i + 1},
                                 {QStringLiteral("cask"), tokens[i]},
                                 {QStringLiteral("count"), QString::number((count - i) * 37)},
                                 {QStringLiteral("percent"), QStringLiteral("0.01")}});
    return QJsonDocument(QJsonObject{{QStringLiteral("category"), QStringLiteral("cask_install")},
                                     {QStringLiteral("total_items"), count},
                                     {QStringLiteral("start_date"), QStringLiteral("2025-12-14")},
                                     {QStringLiteral("end_date"), QStringLiteral("2026-12-14")},
                                     {QStringLiteral("total_count"), count * 37},
                                     {QStringLiteral("items"), items}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

std::optional<BenchCatalogue> readBenchCatalogue(const QString& path)
{
    std::optional<QByteArray> document = readAll(path);
    if (!document) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    BenchCatalogue catalogue{std::move(*document), {}, {}};
    catalogue.tokens = catalogueTokens(catalogue.document);
    // Needs the tokens filled in above; the document's order becomes the ranking, its first cask
    // being the most installed.
    catalogue.counts = installCounts(catalogue.tokens);
    return catalogue;
}

// Keeps one entry per array element, in document order, with an empty string where a token is
// missing, so positions still match the casks. A document that doesn't parse gives an empty list.
QStringList catalogueTokens(const QByteArray& document)
{
    QStringList tokens;
    const QJsonArray casks = QJsonDocument::fromJson(document).array();
    tokens.reserve(casks.size());
    for (const QJsonValue& cask : casks)
        tokens.append(cask.toObject().value(QStringLiteral("token")).toString());
    return tokens;
}

BenchCatalogueServer::BenchCatalogueServer(const BenchCatalogue& catalogue, int icons)
{
    // The handler keeps this copy, so it doesn't depend on the caller's catalogue staying alive;
    // QByteArray shares the bytes rather than duplicating them.
    const QByteArray document = catalogue.document;
    // A handler instead of a fixed route, because the time of the first request has to be noted.
    // It is taken as the answer is handed over, before it has gone out.
    server_.setHandler(QStringLiteral("/api/cask.json"), [this, document](const QHttpServerRequest&) {
        // The first answer of a run is the one the window waits for.
        if (documentSent_ == 0)
            documentSent_ = monotonicNanoseconds();
        return test::LoopbackHttpServer::Response{200, document, {}};
    });
    for (const char* period : {"30d", "90d", "365d"})
        server_.setRoute(QStringLiteral("/api/analytics/cask-install/%1.json").arg(QLatin1String(period)),
                         {200, catalogue.counts, {}});
    // The icons' colours come round again after this many, and so do their bodies.
    constexpr int distinctIcons = 360;
    QList<QByteArray> bodies;
    // Stops at the number of tokens, however many icons are asked for. Only the first 360 images
    // are drawn; the icon at index 725 reuses body 5.
    for (int i = 0; i < std::min<int>(icons, int(catalogue.tokens.size())); ++i) {
        if (i < distinctIcons)
            bodies.append(benchIconPNG(i));
        server_.setRoute(QStringLiteral("/icons/") + catalogue.tokens[i] + QStringLiteral(".png"),
                         {200, bodies[i % distinctIcons], {{"Content-Type", "image/png"}}});
    }
}

std::optional<QMap<QString, QString>> runBenchChild(const QStringList& arguments,
                                                    const QProcessEnvironment& environment, const QString& required)
{
    constexpr int timeout = 70'000;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // An event loop rather than a blocking wait, so that the timer below can fire while the child
    // runs.
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    // A child that can't be started never reports that it finished, so the error signal has to end
    // the loop too.
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // Killing a child that hangs makes it end as a crash, which the check below turns into a
    // failed run. The loop is the timer's context and is destroyed before the child, so a late
    // timer never reaches a child that is gone.
    QTimer::singleShot(timeout, &loop, [&child] { child.kill(); });
    child.start(QCoreApplication::applicationFilePath(), arguments);
    loop.exec();

    const QMap<QString, QString> figures = readFigures(child.readAllStandardOutput());
    // A clean exit isn't enough: a child that leaves out the required figure has failed as well.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !figures.contains(required)) {
        std::fprintf(stderr, "The run %s failed (status %d):\n%s\n", qPrintable(arguments.join(u' ')),
                     child.exitCode(), child.readAllStandardError().constData());
        return std::nullopt;
    }
    return figures;
}

QProcessEnvironment benchChildEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Falls back to drawing offscreen only when neither a platform nor a display is named, so a
    // platform the user has chosen is kept.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace tarnova::bench
