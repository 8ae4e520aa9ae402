// Times the main window on a full-size catalogue, rendered offscreen by the
// software renderer: the catalogue's load (from the document leaving the
// server to the first frame showing it, the memory held, the longest time
// the GUI thread stayed away from its event loop), from the end of the
// search wait to the first frame that shows the new results, and the frames
// of a scroll through the grid of every cask. Beside each figure stands a
// peer measured in the same run: a plain Qt Quick program doing the load's
// work, or a frame with nothing changed.

#include "BenchCatalogue.h"
#include "FrameClock.h"
#include "IconLoading.h"
#include "MainWindowMachine.h"
#include "PlainQuickProgram.h"
#include "ResidentMemory.h"
#include "TaskWaiting.h"
#include "ViewTestSupport.h"

#include "support/FreedMemory.h"
#include "views/cask/CaskIconLoader.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarnova_Views_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainPlugin)

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const helpText = R"(Times the main window on a catalogue of today's size (7,600 casks), in a
1360 by 880 window rendered offscreen by Qt Quick's software renderer (or
the one QT_QUICK_BACKEND names), on the tests' fixture machine (installed
casks, placed applications, icons on disk for a few popular casks).

  load:   in a child process per run, the catalogue and its counts fetched
          from a loopback server: from the document leaving the server to
          the first frame that shows it; the longest time the GUI thread is
          busy in one go from the request to the end of the load; the
          resident memory once the catalogue shows and 500 icons (fetched
          from the same server) are loaded; and the resident memory once
          the grid of every cask on Top Charts has been scrolled through
          from top to end, a screenful a frame, each card's icon fetched
          from the server, and once more after a second such scroll, which
          should keep nothing more. Beside it, a plain Qt Quick program that fetches
          the same document, parses it with QJsonDocument into a list of
          names, shows 500 icons, then scrolls its list to the end.
          The window's child sets up its heap as the application does.
  search: from the end of the search wait (the view model applies the text)
          to the first frame that shows the new results;
  end:    End pressed on the first card of Top Charts, which reveals every
          cask of the page: to the first frame that shows its last cask;
  scroll: the frames of a scroll through the grid of every cask, 48 points
          a frame, on the Top Charts page with every cask revealed.

Search, end and scroll each stand beside a frame with nothing changed,
drawn in the same run; in the load's child too, End reveals the cask
grid the scrolls go through.)";

constexpr int iconsShown = 500;
constexpr int loadTimeout = 60'000;

void useDefaultRenderer()
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

std::unique_ptr<QQuickWindow> showMainWindow(QQmlEngine& engine, MainWindowModel& model)
{
    configureEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("mainWindow"), &model);
    QStringList errors;
    auto window = showSource(engine,
                             "import QtQuick\nimport Tarnova.Views.Main\n"
                             "ContentView { width: 1360; height: 880; model: mainWindow }\n",
                             &errors);
    if (!window || !errors.isEmpty()) {
        std::fprintf(stderr, "The window did not load:\n%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
        return nullptr;
    }
    // As in the program, the window paces what the engine builds asynchronously.
    engine.setIncubationController(window->incubationController());
    return window;
}

// Tab from the search field to the first card of the page, then End,
// which reveals the page's every cask; false when no card took the focus.
bool pressEndOnFirstCard(QQuickWindow& window, QQuickItem& list)
{
    QQuickItem* input = findItem(window, QStringLiteral("searchInput"));
    if (!input)
        return false;
    input->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    if (!window.activeFocusItem() || !list.isAncestorOf(window.activeFocusItem()))
        return false;
    QTest::keyClick(&window, Qt::Key_End);
    return true;
}

// One load in a child: the window shown, its own start fetching the
// catalogue from `base`, then 500 icons.
int windowChild(char* program, const QString& base)
{
    // The heap set up as the application's main sets it up.
    limitHeapArenas();
    int argc = 1;
    char* argv[] = {program, nullptr};
    QGuiApplication app(argc, argv);
    MainWindowMachineOptions options;
    options.apiBaseURL = base;
    options.iconBaseURL = base + QStringLiteral("/icons/");
    ScopedAppearance appearance;
    MainWindowMachine machine(options);
    MainWindowModel& model = *machine.window;
    CaskCatalogViewModel& catalog = *machine.harness;
    // As the application does before its window: the built-in copy of the added dates.
    waitForTask(machine.harness.recent->loadBundledAddedDates());
    QQmlEngine engine;
    // The window starts the catalogue's load as it is made, as it does in the application.
    std::unique_ptr<QQuickWindow> window = showMainWindow(engine, model);
    if (!window)
        return 1;
    bench::FrameWatch watch(*window);
    window->update();
    if (!bench::runUntil([&] { return watch.firstFrame() != 0; }, loadTimeout))
        return 1;

    // The document takes longer to arrive than the window to draw its first
    // frame, so the watch misses none of the load's work on this thread.
    bench::GuiThreadWatchdog watchdog;
    qint64 catalogueFrame = 0;
    bool waiting = true;
    // Shown once the load has ended and nothing QML makes in the window's spare time is still being made.
    const auto check = [&] {
        if (!waiting || catalog.isLoading() || catalog.casks().isEmpty()
            || engine.incubationController()->incubatingObjectCount() > 0)
            return;
        waiting = false;
        watch.afterNextFrame([&](qint64 time) { catalogueFrame = time; });
    };
    QObject::connect(&catalog, &CaskCatalogViewModel::casksChanged, window.get(), check);
    QObject::connect(&catalog, &CaskCatalogViewModel::isLoadingChanged, window.get(), check);
    // The incubation's end has no signal: looked at on every turn of the event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window.get(), check);
    poll.start(0);
    watchdog.start();
    check();
    if (!bench::runUntil([&] { return catalogueFrame != 0 && model.pendingTasks() == 0; }, loadTimeout)) {
        std::fprintf(stderr, "The catalogue did not show in time.\n");
        return 1;
    }
    watchdog.stop();

    int icons = -1;
    bench::loadIcons(*machine.images, catalog.casks().mid(0, iconsShown), [&](int loaded) { icons = loaded; });
    if (!bench::runUntil([&] { return icons >= 0; }, loadTimeout))
        return 1;
    bool drawn = false;
    watch.afterNextFrame([&](qint64) { drawn = true; });
    (void)bench::runUntil([&] { return drawn; }, loadTimeout);
    const double resident = test::residentMegabytes();

    // Then every card, down the whole grid of every cask, revealed by End.
    model.selectPage(SidebarSelection::discover(DiscoverItem::topCharts));
    drawn = false;
    watch.afterNextFrame([&](qint64) { drawn = true; });
    (void)bench::runUntil([&] { return drawn; }, loadTimeout);
    QQuickItem* list = findItem(*window, QStringLiteral("caskList"));
    if (!list || !pressEndOnFirstCard(*window, *list) || model.revealedCasks()->caskCount() != model.filteredCount()) {
        std::fprintf(stderr, "End did not reveal Top Charts.\n");
        return 1;
    }
    drawn = false;
    watch.afterNextFrame([&](qint64) { drawn = true; });
    (void)bench::runUntil([&] { return drawn; }, loadTimeout);
    // Twice: what the first scroll keeps may be the price of a cache, what the second adds is kept for nothing.
    double residentScrolled = 0;
    for (int round = 0; round < 2; ++round) {
        list->setProperty("contentY", list->property("originY"));
        bench::scrollThroughEverything(*window, *list);
        (void)bench::runUntil([] { return CaskIconLoader::loadsInFlight() == 0; }, loadTimeout);
        drawn = false;
        watch.afterNextFrame([&](qint64) { drawn = true; });
        (void)bench::runUntil([&] { return drawn; }, loadTimeout);
        if (round == 0)
            residentScrolled = test::residentMegabytes();
    }

    bench::reportFigures({{QStringLiteral("catalogueFrame"), QString::number(catalogueFrame)},
                          {QStringLiteral("resident"), QString::number(resident, 'f', 1)},
                          {QStringLiteral("residentScrolled"), QString::number(residentScrolled, 'f', 1)},
                          {QStringLiteral("residentScrolledTwice"), QString::number(test::residentMegabytes(), 'f', 1)},
                          {QStringLiteral("longestBusy"), QString::number(watchdog.longestBusy(), 'f', 1)},
                          {QStringLiteral("icons"), QString::number(icons)},
                          {QStringLiteral("casks"), QString::number(catalog.casks().size())},
                          {QStringLiteral("renderer"), bench::rendererName(*window)}});
    machine.settle();
    return 0;
}

struct LoadFigures {
    QList<double> catalogueFrame; // ms
    QList<double> resident;       // MB
    QList<double> residentScrolled; // MB
    QList<double> residentScrolledTwice; // MB, the window only
    QList<double> longestBusy;    // ms
    QString renderer;
    int icons = 0;
};

// Runs the window's load and the plain program's in turn, `runs` times each.
std::optional<std::pair<LoadFigures, LoadFigures>> measureLoads(bench::BenchCatalogueServer& server, int runs)
{
    LoadFigures window;
    LoadFigures plain;
    for (int run = 0; run < runs; ++run) {
        for (auto* figures : {&window, &plain}) {
            const QString mode = figures == &window ? QStringLiteral("window") : QStringLiteral("plain");
            server.expectDocument();
            const std::optional<QMap<QString, QString>> values
                = bench::runBenchChild({QStringLiteral("--child"), mode, QStringLiteral("--base"), server.base()},
                                       bench::benchChildEnvironment(), QStringLiteral("resident"));
            if (!values)
                return std::nullopt;
            figures->catalogueFrame.append(
                double(values->value(QStringLiteral("catalogueFrame")).toLongLong() - server.documentSent()) / 1e6);
            figures->resident.append(values->value(QStringLiteral("resident")).toDouble());
            figures->residentScrolled.append(values->value(QStringLiteral("residentScrolled")).toDouble());
            figures->residentScrolledTwice.append(values->value(QStringLiteral("residentScrolledTwice")).toDouble());
            figures->longestBusy.append(values->value(QStringLiteral("longestBusy")).toDouble());
            figures->renderer = values->value(QStringLiteral("renderer"));
            figures->icons = values->value(QStringLiteral("icons")).toInt();
        }
    }
    return std::pair{window, plain};
}

using bench::median;

double percentile(QList<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(fraction * values.size()))];
}

// Milliseconds from `change` (done at once) to the next frame the window
// shows; `changed` receives how long the change itself took.
double timeToFrame(QQuickWindow& window, const std::function<void()>& change, double* changed = nullptr)
{
    QEventLoop loop;
    const QMetaObject::Connection swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop,
                                                             &QEventLoop::quit, Qt::DirectConnection);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    change();
    if (changed)
        *changed = double(clock.nsecsElapsed()) / 1e6;
    window.update();
    loop.exec();
    QObject::disconnect(swapped);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Lets icon loads and other posted work end, so that one figure does not carry the last one's tail.
void calm()
{
    (void)bench::runUntil([] { return CaskIconLoader::loadsInFlight() == 0; }, 5000);
    QTest::qWait(30);
}

} // namespace

int main(int argc, char* argv[])
{
    useDefaultRenderer();
    // A child is told its part in the arguments; Qt reads none of them.
    for (int i = 1; i + 3 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0 && qstrcmp(argv[i + 2], "--base") == 0) {
            const QString base = QString::fromLocal8Bit(argv[i + 3]);
            if (qstrcmp(argv[i + 1], "window") == 0)
                return windowChild(argv[0], base);
            return bench::plainQuickProgramMain(argv[0], base, iconsShown, true);
        }
    }

    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(helpText) + QStringLiteral("\n\n")
                                     + QString::fromUtf8(bench::BenchCatalogueOptions::helpText()));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Loads of each program (3)."),
                                        QStringLiteral("count"), QStringLiteral("3"));
    parser.addOption(runsOption);
    const bench::BenchCatalogueOptions catalogueOptions;
    catalogueOptions.addTo(parser);
    parser.process(app);
    const std::optional<bench::BenchCatalogue> catalogue = catalogueOptions.generate(parser);
    if (!catalogue)
        return 1;

    {
        // An icon for every cask, for the scroll through all of them.
        bench::BenchCatalogueServer server(*catalogue, int(catalogue->tokens.size()));
        if (!server.isListening()) {
            std::fprintf(stderr, "No loopback server.\n");
            return 1;
        }
        const int runs = std::max(1, parser.value(runsOption).toInt());
        const auto loads = measureLoads(server, runs);
        if (!loads)
            return 1;
        const auto& [window, plain] = *loads;
        std::printf("load of %lld casks, renderer %s (plain program: %s); medians of %d runs\n",
                    qlonglong(catalogue->tokens.size()), qPrintable(window.renderer), qPrintable(plain.renderer), runs);
        std::printf("  %-58s %10s %10s %14s\n", "", "Tarnova", "plain", "target");
        std::printf("  %-58s %7.0f ms %7.0f ms %14s\n", "catalogue document sent to the first frame showing it",
                    median(window.catalogueFrame), median(plain.catalogueFrame), "<= 300 ms");
        std::printf("  %-58s %7.1f MB %7.1f MB %14s\n", "resident, catalogue loaded and 500 icons",
                    median(window.resident), median(plain.resident), "<= 200 MB");
        std::printf("  %-58s %7.1f MB %7.1f MB %14s\n", "resident, after scrolling through every cask",
                    median(window.residentScrolled), median(plain.residentScrolled), "<= 250 MB");
        QList<double> windowGrowth;
        QList<double> plainGrowth;
        QList<double> secondGrowth;
        for (qsizetype run = 0; run < window.resident.size(); ++run) {
            windowGrowth.append(window.residentScrolled[run] - window.resident[run]);
            plainGrowth.append(plain.residentScrolled[run] - plain.resident[run]);
            secondGrowth.append(window.residentScrolledTwice[run] - window.residentScrolled[run]);
        }
        std::printf("  %-58s %7.1f MB %7.1f MB %14s\n", "grown by the scroll through every cask", median(windowGrowth),
                    median(plainGrowth), "plain + 10 MB");
        std::printf("  %-58s %7.1f MB %10s %14s\n", "grown by a second scroll through every cask",
                    median(secondGrowth), "", "none");
        std::printf("  %-58s %7.1f ms %10s %14s\n", "longest time the GUI thread is busy in one go while loading",
                    median(window.longestBusy), "", "<= 50 ms");
        std::printf("  min / median / max over the runs: catalogue frame Tarnova %s ms, plain %s ms; longest "
                    "stretch %s ms\n",
                    bench::spread(window.catalogueFrame).constData(), bench::spread(plain.catalogueFrame).constData(),
                    bench::spread(window.longestBusy, 1).constData());
        std::printf("  icons that loaded: Tarnova %d, plain %d\n", window.icons, plain.icons);
        std::fflush(stdout);
    }

    MainWindowMachineOptions options;
    options.catalogue = catalogue->document;
    options.analytics = catalogue->counts;
    ScopedAppearance appearance;
    MainWindowMachine machine(options);
    machine.load();
    MainWindowModel& model = *machine.window;

    // The peer: the same queries applied by the view model with no window to show them.
    QList<double> modelAlone;
    for (const QString& query : {QStringLiteral("code"), QStringLiteral("video"), QStringLiteral("mail"),
                                 QStringLiteral("pdf"), QStringLiteral("git"), QStringLiteral("zip")}) {
        model.setSearchText(query);
        QElapsedTimer clock;
        clock.start();
        machine.harness.timer->fire();
        modelAlone.append(double(clock.nsecsElapsed()) / 1e6);
        model.setSearchText(QString());
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = showMainWindow(engine, model);
    if (!window)
        return 1;
    (void)bench::runUntil([&] { return model.pendingTasks() == 0; }, 60'000);
    calm();
    std::printf("catalogue: %d casks shown, %s renderer, window %dx%d\n", model.filteredCount(),
                qPrintable(bench::rendererName(*window)), window->width(), window->height());

    // A frame with nothing changed: what every frame costs at the least.
    QList<double> idle;
    for (int run = 0; run < 30; ++run)
        idle.append(timeToFrame(*window, [] {}));
    const double idleMedian = median(idle);

    // Search: each query typed and applied on the Browse page, then cleared again.
    const QStringList queries{QStringLiteral("code"),   QStringLiteral("video"), QStringLiteral("mail"),
                              QStringLiteral("player"), QStringLiteral("pdf"),   QStringLiteral("git"),
                              QStringLiteral("music"),  QStringLiteral("note"),  QStringLiteral("vpn"),
                              QStringLiteral("chat"),   QStringLiteral("photo"), QStringLiteral("clock"),
                              QStringLiteral("zip"),    QStringLiteral("cloud"), QStringLiteral("font"),
                              QStringLiteral("game")};
    QList<double> search;
    QList<double> applying;
    QList<double> clearing;
    for (const QString& query : queries) {
        model.setSearchText(query);
        double applied = 0;
        search.append(timeToFrame(*window, [&] { machine.harness.timer->fire(); }, &applied));
        applying.append(applied);
        calm();
        // An empty text is applied at once, with no wait.
        clearing.append(timeToFrame(*window, [&] { model.setSearchText(QString()); }));
        calm();
    }
    std::printf("search, end of the wait to the frame with the results: median %.1f ms, 90th %.1f ms, of which "
                "applying the text and building the views %.1f ms (clearing it: median %.1f ms); a frame with "
                "nothing changed: median %.1f ms; the view model alone, with no window: median %.1f ms\n",
                median(search), percentile(search, 0.9), median(applying), median(clearing), idleMedian,
                median(modelAlone));

    // End: on Top Charts as it opens, from its first card to the frame that shows its last.
    model.selectPage(SidebarSelection::discover(DiscoverItem::topCharts));
    calm();
    QQuickItem* list = findItem(*window, QStringLiteral("caskList"));
    if (!list) {
        std::fprintf(stderr, "No cask list on Top Charts.\n");
        return 1;
    }
    const int revealedBefore = model.revealedCasks()->caskCount();
    QList<double> end;
    for (int run = 0; run < 5; ++run) {
        if (run > 0) {
            // Top Charts opened afresh shows its first casks only again.
            model.selectPage(SidebarSelection::discover(DiscoverItem::browse));
            calm();
            model.selectPage(SidebarSelection::discover(DiscoverItem::topCharts));
            calm();
        }
        bool ended = false;
        end.append(timeToFrame(*window, [&] { ended = pressEndOnFirstCard(*window, *list); }));
        if (!ended || model.revealedCasks()->caskCount() != model.filteredCount()) {
            std::fprintf(stderr, "End did not reveal Top Charts.\n");
            return 1;
        }
        calm();
    }
    std::printf("End on Top Charts, %d of %d casks revealed, to the frame with its last cask: median %.1f ms, "
                "worst %.1f ms; a frame with nothing changed: median %.1f ms\n",
                revealedBefore, model.filteredCount(), median(end), *std::max_element(end.cbegin(), end.cend()),
                idleMedian);

    // Scroll: every cask revealed on Top Charts, then down the grid a frame at a time.
    list->setProperty("contentY", list->property("originY"));
    calm();
    QList<double> scroll;
    const int frames = 300;
    qreal y = list->property("contentY").toReal();
    for (int frame = 0; frame < frames; ++frame) {
        y += 48;
        scroll.append(timeToFrame(*window, [&] { list->setProperty("contentY", y); }));
    }
    const double scrollMedian = median(scroll);
    std::printf("scroll through %d casks (%d rows of cards), 48 points a frame: median %.1f ms, 90th %.1f ms, "
                "worst %.1f ms, so %.0f frames a second at the median; a frame with nothing changed: %.1f ms\n",
                model.filteredCount(), model.revealedCasks()->rowCount(), scrollMedian, percentile(scroll, 0.9),
                *std::max_element(scroll.cbegin(), scroll.cend()), 1000.0 / scrollMedian, idleMedian);
    return 0;
}
