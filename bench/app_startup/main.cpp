// Times the application's start the way a user gets it, and the memory it
// holds once the catalogue shows: the program's own start path (services,
// windows, the main window's first load) run in a child process on a fresh
// home folder, its catalogue, counts and icons served by a loopback server.
// Beside it, measured in the same run, a plain Qt Quick program doing the
// same work in the plainest way: one window, the document fetched and
// parsed with QJsonDocument into a list of names, 500 icons as Image items.

#include "app/ApplicationMain.h"
#include "app/TarnovaApp.h"
#include "app/TarnovaScenes.h"
#include "catalog/ImageCacheService.h"
#include "catalog/RemoteSources.h"
#include "catalog_model/CaskCatalogViewModel.h"
#include "support/UserDefaults.h"

#include "BenchCatalogue.h"
#include "FrameClock.h"
#include "IconLoading.h"
#include "PlainQuickProgram.h"
#include "ResidentMemory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tarnova;
using tarnova::test::residentMegabytes;

namespace {

const char* const helpText = R"(Times the start of Tarnova as a user gets it and the memory it holds once
the catalogue shows, beside a plain Qt Quick program doing the same work.

Each run starts a child process on a fresh home folder: the application
through its own start path, its catalogue address and icon mirror set to a
loopback server here; and a plain Qt Quick window that fetches the same
document, parses it with QJsonDocument into a list of names and shows 500
icons as Image items. Figures are medians over the runs:
  first frame    from starting the process to the main window's first frame;
  catalogue      from the catalogue document leaving the server to the first
                 frame that shows it;
  resident       memory after the catalogue has loaded and 500 icons have
                 been loaded for the window.

Runs on the platform Qt picks (offscreen when there is no display).)";

constexpr int iconsShown = 500;
// Icons are served for the first casks of the document: more than the first
// casks shown, which the catalogue filter thins out.
constexpr int iconsServed = iconsShown + iconsShown / 4;
constexpr int childTimeout = 60'000;

// --- The child that runs the application --------------------------------------------

// One line on standard output, read by the parent.
void report(qint64 firstFrame, qint64 catalogueFrame, int icons)
{
    bench::reportFigures({{QStringLiteral("firstFrame"), QString::number(firstFrame)},
                          {QStringLiteral("catalogueFrame"), QString::number(catalogueFrame)},
                          {QStringLiteral("resident"), QString::number(residentMegabytes(), 'f', 1)},
                          {QStringLiteral("icons"), QString::number(icons)}});
}

int applicationChild(int argc, char** argv)
{
    Q_UNUSED(argc);
    // Qt reads none of the child's arguments.
    int qtArgc = 1;
    return applicationMain(qtArgc, argv, [](TarnovaApp& app, TarnovaScenes& scenes) {
        QQuickWindow* window = scenes.mainWindow();
        auto* watch = new bench::FrameWatch(*window);
        auto catalogueFrame = std::make_shared<qint64>(0);

        CaskCatalogViewModel& catalog = app.catalog();
        auto waiting = std::make_shared<bool>(true);
        auto check = [&app, &catalog, watch, waiting, catalogueFrame] {
            if (!*waiting || catalog.isLoading() || catalog.casks().isEmpty())
                return;
            *waiting = false;
            watch->afterNextFrame([&app, &catalog, watch, catalogueFrame](qint64 time) {
                *catalogueFrame = time;
                // The icons the cards load, through the application's own cache.
                bench::loadIcons(app.imageCache(), catalog.casks().mid(0, iconsShown),
                                 [watch, catalogueFrame](int loaded) {
                                     watch->afterNextFrame([watch, loaded, catalogueFrame](qint64) {
                                         report(watch->firstFrame(), *catalogueFrame, loaded);
                                         QCoreApplication::exit(0);
                                     });
                                 });
            });
        };
        QObject::connect(&catalog, &CaskCatalogViewModel::casksChanged, window, check);
        QObject::connect(&catalog, &CaskCatalogViewModel::isLoadingChanged, window, check);
        QObject::connect(&catalog, &CaskCatalogViewModel::errorMessageChanged, window, [&catalog] {
            if (catalog.errorMessage()) {
                std::fprintf(stderr, "The catalogue did not load: %s\n", qPrintable(*catalog.errorMessage()));
                QCoreApplication::exit(1);
            }
        });
        QTimer::singleShot(childTimeout, window, [] {
            std::fprintf(stderr, "The catalogue did not show in time.\n");
            QCoreApplication::exit(1);
        });
    });
}

// --- The parent --------------------------------------------------------------------

struct Figures {
    double firstFrame = 0;  // ms
    double catalogue = 0;   // ms
    double resident = 0;    // MB
    int icons = 0;
};

// Runs one child to its end while the server serves it; its figures, or none.
std::optional<Figures> runChild(const QString& mode, bench::BenchCatalogueServer& server)
{
    QTemporaryDir home;
    const QString root = home.path();
    for (const char* folder : {"config", "cache", "data", "runtime"})
        QDir().mkpath(root + u'/' + QLatin1String(folder));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString base = server.base();
    {
        // Where the application reads its settings from, on this fresh home.
        UserDefaults defaults(root + QStringLiteral("/config/Tarnova/defaults.cbor"));
        defaults.setValue(RemoteSources::homebrewAPIBaseURLKey, base);
        defaults.setValue(RemoteSources::iconMirrorBaseURLKey, base + QStringLiteral("/icons/"));
    }
    QProcessEnvironment environment = bench::benchChildEnvironment();
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));

    server.expectDocument();
    const qint64 started = bench::monotonicNanoseconds();
    const std::optional<QMap<QString, QString>> values = bench::runBenchChild(
        {QStringLiteral("--child"), mode, QStringLiteral("--base"), base}, environment, QStringLiteral("resident"));
    if (!values)
        return std::nullopt;
    Figures figures;
    figures.firstFrame = double(values->value(QStringLiteral("firstFrame")).toLongLong() - started) / 1e6;
    figures.catalogue = double(values->value(QStringLiteral("catalogueFrame")).toLongLong() - server.documentSent()) / 1e6;
    figures.resident = values->value(QStringLiteral("resident")).toDouble();
    figures.icons = values->value(QStringLiteral("icons")).toInt();
    return figures;
}

int parentMain(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(helpText) + QStringLiteral("\n\n")
                                     + QString::fromUtf8(bench::BenchCatalogueOptions::helpText()));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each program (5)."),
                                        QStringLiteral("count"), QStringLiteral("5"));
    parser.addOption(runsOption);
    const bench::BenchCatalogueOptions catalogueOptions;
    catalogueOptions.addTo(parser);
    parser.process(application);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    const std::optional<bench::BenchCatalogue> catalogue = catalogueOptions.generate(parser);
    if (!catalogue)
        return 1;
    bench::BenchCatalogueServer server(*catalogue, iconsServed);
    if (!server.isListening()) {
        std::fprintf(stderr, "No loopback server.\n");
        return 1;
    }

    QList<double> first[2], catalogueFrame[2], resident[2];
    int icons[2] = {0, 0};
    const QString modes[2] = {QStringLiteral("application"), QStringLiteral("baseline")};
    for (int run = 0; run < runs; ++run) {
        for (int m = 0; m < 2; ++m) {
            const std::optional<Figures> figures = runChild(modes[m], server);
            if (!figures)
                return 1;
            first[m].append(figures->firstFrame);
            catalogueFrame[m].append(figures->catalogue);
            resident[m].append(figures->resident);
            icons[m] = figures->icons;
        }
    }

    using bench::median;
    std::printf("Start of Tarnova, %lld casks served, %d icons loaded; medians of %d runs\n",
                qlonglong(catalogue->tokens.size()), iconsShown, runs);
    std::printf("  %-46s %10s %10s %10s\n", "", "Tarnova", "baseline", "target");
    std::printf("  %-46s %7.0f ms %7.0f ms %7s\n", "process start to the main window's first frame",
                median(first[0]), median(first[1]), "<= 2x baseline");
    std::printf("  %-46s %7.0f ms %7.0f ms %7s\n", "document sent to the first frame showing it",
                median(catalogueFrame[0]), median(catalogueFrame[1]), "<= 300 ms");
    std::printf("  %-46s %7.1f MB %7.1f MB %7s\n", "resident, catalogue loaded and icons shown",
                median(resident[0]), median(resident[1]), "<= 200 MB");
    std::printf("  icons that loaded: Tarnova %d, baseline %d\n", icons[0], icons[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A child is told its part in the arguments; Qt reads none of them.
    for (int i = 1; i + 3 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0 && qstrcmp(argv[i + 2], "--base") == 0) {
            const QString mode = QString::fromLocal8Bit(argv[i + 1]);
            const QString base = QString::fromLocal8Bit(argv[i + 3]);
            if (mode == u"application")
                return applicationChild(argc, argv);
            return bench::plainQuickProgramMain(argv[0], base, iconsShown);
        }
    }
    return parentMain(argc, argv);
}
