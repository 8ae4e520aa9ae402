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
  first frame    from starting the process to the main window's first frame
                 (and, for Tarnova, until the window is made);
  catalogue      from the catalogue document leaving the server to the first
                 frame that shows it;
  resident       memory after the catalogue has loaded and 500 icons have
                 been loaded for the window.

Usage:
  bench_app_startup [CATALOGUE.json] [--generator make-catalogue.py]
                    [--casks N] [--renderer auto|software|opengl|both]
                    [--runs N]

Runs on the platform Qt picks (offscreen when there is no display). Every
table names the scene graph backend each program drew with; --renderer sets
it for both programs ("auto" leaves the choice to them, "both" times the
software renderer and OpenGL one after the other).

A catalogue given as CATALOGUE.json is served as it is, with install counts
made up for its casks; without one, the generator writes it.)";

// Both programs get this number: the application child takes at most that many casks from the head
// of the shown list, and main passes it to the plain program. A shorter catalogue gives fewer
// icons, so the number that loaded is worth reading beside the figures.
constexpr int iconsShown = 500;
// Icons are served for the first casks of the document: more than the first
// casks shown, which the catalogue filter thins out.
constexpr int iconsServed = iconsShown + iconsShown / 4;
constexpr int childTimeout = 60'000;

// --- The child that runs the application --------------------------------------------

// One line on standard output, read by the parent.
// `windowMade`: when the main window had been made and the event loop was
// about to run.
void report(const QQuickWindow& window, qint64 windowMade, qint64 firstFrame, qint64 catalogueFrame, int icons)
{
    // The times go over as raw clock readings in nanoseconds, not as spans: the parent alone knows
    // when it started the process, so runChild does the subtraction. That needs a clock both
    // processes share. The keys must match the ones runChild looks up, since a missing key reads
    // there as zero. Memory is read at this moment, so this has to be called after the icons are
    // in.
    bench::reportFigures({{QStringLiteral("windowMade"), QString::number(windowMade)},
                          {QStringLiteral("firstFrame"), QString::number(firstFrame)},
                          {QStringLiteral("catalogueFrame"), QString::number(catalogueFrame)},
                          {QStringLiteral("resident"), QString::number(residentMegabytes(), 'f', 1)},
                          {QStringLiteral("icons"), QString::number(icons)},
                          {QStringLiteral("renderer"), bench::rendererName(window)}});
}

// Hands applicationMain a callback that hooks into the finished windows and returns, leaving the
// rest to signals in the event loop. The chain is: catalogue settled, next frame, icons loaded,
// next frame, report, exit. The lambdas hold app and catalog by reference, so both must live until
// the loop ends.
int applicationChild(int argc, char** argv)
{
    Q_UNUSED(argc);
    // Qt reads none of the child's arguments.
    int qtArgc = 1;
    return applicationMain(qtArgc, argv, [](TarnovaApp& app, TarnovaScenes& scenes) {
        // Read before anything else here, so that the bench's own hooks do not count towards
        // making the window.
        const qint64 windowMade = bench::monotonicNanoseconds();
        QQuickWindow* window = scenes.mainWindow();
        auto* watch = new bench::FrameWatch(*window);
        // Shared, because this callback has returned before the frame arrives: one lambda writes
        // the value and a later one reads it for the report.
        auto catalogueFrame = std::make_shared<qint64>(0);

        CaskCatalogViewModel& catalog = app.catalog();
        // check is copied into two connections; the shared flag lets just one call through, so the
        // icons are loaded and the figures reported once, however many signals follow.
        auto waiting = std::make_shared<bool>(true);
        // Passes when the catalogue is both no longer loading and not empty. If the casks are set
        // while isLoading is still true, that call returns and the later isLoadingChanged gets
        // through.
        auto check = [&app, &catalog, windowMade, window, watch, waiting, catalogueFrame] {
            if (!*waiting || catalog.isLoading() || catalog.casks().isEmpty())
                return;
            *waiting = false;
            watch->afterNextFrame([&app, &catalog, windowMade, window, watch, catalogueFrame](qint64 time) {
                *catalogueFrame = time;
                // The icons the cards load, through the application's own cache.
                bench::loadIcons(app.imageCache(), catalog.casks().mid(0, iconsShown),
                                 [windowMade, window, watch, catalogueFrame](int loaded) {
                                     // One more frame after the icons have loaded, so that memory
                                     // is read once the window has drawn again with them in place.
                                     watch->afterNextFrame([windowMade, window, watch, loaded, catalogueFrame](qint64) {
                                         report(*window, windowMade, watch->firstFrame(), *catalogueFrame, loaded);
                                         QCoreApplication::exit(0);
                                     });
                                 });
            });
        };
        QObject::connect(&catalog, &CaskCatalogViewModel::casksChanged, window, check);
        QObject::connect(&catalog, &CaskCatalogViewModel::isLoadingChanged, window, check);
        // The signal tells of a change, not of a failure: a message that was cleared leaves the
        // child running, and one that is set ends it with code 1.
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
    double windowMade = 0;  // ms; 0 for the plain program, which makes its window at once
    double firstFrame = 0;  // ms
    double catalogue = 0;   // ms
    double resident = 0;    // MB
    int icons = 0;
    QString renderer;
};

// How a run sets the scene graph backend of both programs.
enum class RendererSetting { automatic, software, openGL };

const char* rendererSettingName(RendererSetting setting)
{
    switch (setting) {
    case RendererSetting::software:
        return "software renderer asked for";
    case RendererSetting::openGL:
        return "OpenGL asked for";
    case RendererSetting::automatic:
        break;
    }
    return "renderer left to each program";
}

// Both programs take their backend from the environment Qt reads at start.
void setRenderer(QProcessEnvironment& environment, RendererSetting renderer)
{
    if (renderer == RendererSetting::automatic)
        return;
    // Both variables go first, since they act at different levels: a QT_QUICK_BACKEND of software
    // left in place would keep Qt Quick on its software renderer, and QSG_RHI_BACKEND set to
    // opengl would then do nothing.
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
    if (renderer == RendererSetting::software)
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else
        environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
}

// Runs one child to its end while the server serves it; its figures, or none.
std::optional<Figures> runChild(const QString& mode, bench::BenchCatalogueServer& server, RendererSetting renderer)
{
    // Removed with all its content when this function returns, so it has to outlive the child, and
    // no settings or cached files pass from one run to the next.
    QTemporaryDir home;
    const QString root = home.path();
    for (const char* folder : {"config", "cache", "data", "runtime"})
        QDir().mkpath(root + u'/' + QLatin1String(folder));
    // The XDG rules ask for a runtime folder that its owner alone can enter, and Qt checks this.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString base = server.base();
    {
        // Where the application reads its settings from, on this fresh home.
        UserDefaults defaults(root + QStringLiteral("/config/Tarnova/defaults.cbor"));
        // The child learns its server from this file, so the values have to be set before the
        // start. The surrounding block destroys the settings object ahead of that, so the parent
        // no longer has it while the child runs.
        defaults.setValue(RemoteSources::homebrewAPIBaseURLKey, base);
        defaults.setValue(RemoteSources::iconMirrorBaseURLKey, base + QStringLiteral("/icons/"));
    }
    QProcessEnvironment environment = bench::benchChildEnvironment();
    // The XDG variables win over HOME where they are set, so setting HOME alone could still lead
    // the child to the user's own folders.
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    setRenderer(environment, renderer);

    // Comes before the start so that documentSent(), read once the child has ended, speaks of this
    // run's request.
    server.expectDocument();
    const qint64 started = bench::monotonicNanoseconds();
    // Both modes get the same four arguments in the order main looks for. The application child
    // does not take the address from here; it has it from the settings file.
    const std::optional<QMap<QString, QString>> values = bench::runBenchChild(
        {QStringLiteral("--child"), mode, QStringLiteral("--base"), base}, environment, QStringLiteral("resident"));
    if (!values)
        return std::nullopt;
    Figures figures;
    figures.firstFrame = double(values->value(QStringLiteral("firstFrame")).toLongLong() - started) / 1e6;
    const qint64 windowMade = values->value(QStringLiteral("windowMade")).toLongLong();
    // A zero or missing reading means the program reported none, and stays zero; subtracting the
    // start from it would give a huge negative time.
    figures.windowMade = windowMade ? double(windowMade - started) / 1e6 : 0;
    // Counted from when the server sent the document, so starting up and asking for it are left
    // out.
    figures.catalogue = double(values->value(QStringLiteral("catalogueFrame")).toLongLong() - server.documentSent()) / 1e6;
    figures.resident = values->value(QStringLiteral("resident")).toDouble();
    figures.icons = values->value(QStringLiteral("icons")).toInt();
    figures.renderer = values->value(QStringLiteral("renderer"));
    return figures;
}

struct Series {
    QList<double> windowMade, first, catalogue, resident;
    int icons = 0;
    QString renderer;
};

// series[0] is the application and series[1] the plain program, the order of modes in parentMain.
// The lists must not be empty, for a median needs a value; parentMain makes at least one run.
void printTable(const Series (&series)[2], RendererSetting setting, qsizetype casks, int runs)
{
    using bench::median;
    std::printf("Start of Tarnova, %lld casks served, %d icons loaded, %s; medians of %d runs\n", qlonglong(casks),
                iconsShown, rendererSettingName(setting), runs);
    std::printf("  %-46s %10s %10s %10s\n", "", "Tarnova", "baseline", "target");
    // The ratio divides one median by the other, so medians of 900 ms and 500 ms print 1.80. The
    // divisor is held at 1 ms or more, which rules out dividing by zero.
    std::printf("  %-46s %7.0f ms %7.0f ms %10s   ratio %.2f (<= 2)\n",
                "process start to the main window's first frame", median(series[0].first), median(series[1].first),
                "", median(series[0].first) / std::max(1.0, median(series[1].first)));
    std::printf("  %-46s %7.0f ms\n", "  of it, until the window is made", median(series[0].windowMade));
    std::printf("  %-46s %7.0f ms %7.0f ms %10s\n", "document sent to the first frame showing it",
                median(series[0].catalogue), median(series[1].catalogue), "<= 300 ms");
    std::printf("  %-46s %7.1f MB %7.1f MB %10s\n", "resident, catalogue loaded and icons shown",
                median(series[0].resident), median(series[1].resident), "<= 200 MB");
    std::printf("  min / median / max over the runs:\n");
    std::printf("    first frame: Tarnova %s ms, baseline %s ms\n", bench::spread(series[0].first).constData(),
                bench::spread(series[1].first).constData());
    std::printf("    catalogue frame: Tarnova %s ms, baseline %s ms\n", bench::spread(series[0].catalogue).constData(),
                bench::spread(series[1].catalogue).constData());
    std::printf("  icons that loaded: Tarnova %d, baseline %d\n", series[0].icons, series[1].icons);
    std::printf("  renderer: Tarnova %s, baseline %s\n", qPrintable(series[0].renderer), qPrintable(series[1].renderer));
    std::fflush(stdout);
}

int parentMain(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(helpText) + QStringLiteral("\n\n")
                                     + QString::fromUtf8(bench::BenchCatalogueOptions::helpText()));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("catalogue"), QStringLiteral("The catalogue document to serve."),
                                 QStringLiteral("[CATALOGUE.json]"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each program (5)."),
                                        QStringLiteral("count"), QStringLiteral("5"));
    const QCommandLineOption rendererOption(QStringLiteral("renderer"),
                                            QStringLiteral("auto, software, opengl or both (auto)."),
                                            QStringLiteral("backend"), QStringLiteral("auto"));
    parser.addOption(runsOption);
    parser.addOption(rendererOption);
    const bench::BenchCatalogueOptions catalogueOptions;
    catalogueOptions.addTo(parser);
    parser.process(application);
    // Text that is not a number reads as 0 and so gives one run, not the default five.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    QList<RendererSetting> settings;
    const QString renderer = parser.value(rendererOption);
    if (renderer == u"auto")
        settings = {RendererSetting::automatic};
    else if (renderer == u"software")
        settings = {RendererSetting::software};
    else if (renderer == u"opengl")
        settings = {RendererSetting::openGL};
    else if (renderer == u"both")
        settings = {RendererSetting::software, RendererSetting::openGL};
    else {
        std::fprintf(stderr, "Unknown renderer %s.\n", qPrintable(renderer));
        return 2;
    }

    const QString path = parser.positionalArguments().value(0);
    const std::optional<bench::BenchCatalogue> catalogue =
        path.isEmpty() ? catalogueOptions.generate(parser) : bench::readBenchCatalogue(path);
    if (!catalogue)
        return 1;
    bench::BenchCatalogueServer server(*catalogue, iconsServed);
    if (!server.isListening()) {
        std::fprintf(stderr, "No loopback server.\n");
        return 1;
    }

    const QString modes[2] = {QStringLiteral("application"), QStringLiteral("baseline")};
    for (const RendererSetting setting : settings) {
        Series series[2];
        for (int run = 0; run < runs; ++run) {
            // The programs take turns within each run, so a slow spell of the machine falls on
            // both rather than on one of them.
            for (int m = 0; m < 2; ++m) {
                const std::optional<Figures> figures = runChild(modes[m], server, setting);
                // One failed child ends the bench without a table for this setting; a table for an
                // earlier setting is already out.
                if (!figures)
                    return 1;
                series[m].windowMade.append(figures->windowMade);
                series[m].first.append(figures->firstFrame);
                series[m].catalogue.append(figures->catalogue);
                series[m].resident.append(figures->resident);
                series[m].icons = figures->icons;
                series[m].renderer = figures->renderer;
            }
        }
        printTable(series, setting, catalogue->tokens.size(), runs);
    }
    return 0;
}

} // namespace

// The same executable is parent and child. The check for a child has to come before the parser,
// which would stop at --child as an unknown option.
int main(int argc, char** argv)
{
    // A child is told its part in the arguments; Qt reads none of them.
    for (int i = 1; i + 3 < argc; ++i) {
        // The loop bound keeps argv[i + 3] inside the array: with the five arguments a child of
        // runChild gets, the program's name included, i takes the value 1 alone.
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
