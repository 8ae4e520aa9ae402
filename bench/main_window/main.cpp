// Times the main window on a full-size catalogue, rendered offscreen by the
// software renderer: from the end of the search wait to the first frame
// that shows the new results, and the frames of a scroll through the grid
// of every cask. Beside each figure stands a frame with nothing changed,
// measured in the same run.

#include "MainWindowMachine.h"
#include "ViewTestSupport.h"

#include "views/cask/CaskIconLoader.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

Q_IMPORT_QML_PLUGIN(Tarnova_Views_CaskPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_HelpSetupPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnova_Views_MainPlugin)

using namespace tarnova;
using namespace tarnova::test;

namespace {

const char* const helpText = R"(Times the main window on a catalogue of today's size (7,600 casks), in a
1360 by 880 window rendered offscreen by Qt Quick's software renderer, on
the tests' fixture machine (installed casks, placed applications, icons on
disk for the most popular casks).

  search: from the end of the search wait (the view model applies the text)
          to the first frame that shows the new results;
  scroll: the frames of a scroll through the grid of every cask, 48 points
          a frame, on the Top Charts page with every cask revealed.

Each beside a frame with nothing changed, drawn in the same run.

The catalogue is the fixture's few hundred casks and, up to the size of
today's, casks made up here from a small vocabulary in the documents' own
shape, each with a year's install count.)";

const int catalogueSize = 7600;

// The fixture's casks and counts, then made-up casks up to `size`, with
// counts falling off as real ones do; the same on every run.
std::pair<QByteArray, QByteArray> fullSizeCatalogue(int size)
{
    QJsonArray casks = QJsonDocument::fromJson(MainWindowMachine::fixture(QStringLiteral("cask.json"))).array();
    QJsonObject analytics
        = QJsonDocument::fromJson(MainWindowMachine::fixture(QStringLiteral("analytics-cask-install-365d.json"))).object();
    QJsonArray items = analytics.value(QStringLiteral("items")).toArray();

    const QStringList first{QStringLiteral("code"),  QStringLiteral("video"), QStringLiteral("mail"),  QStringLiteral("note"),
                            QStringLiteral("photo"), QStringLiteral("cloud"), QStringLiteral("music"), QStringLiteral("chat"),
                            QStringLiteral("pixel"), QStringLiteral("swift"), QStringLiteral("amber"), QStringLiteral("orbit"),
                            QStringLiteral("delta"), QStringLiteral("lumen"), QStringLiteral("nimbus"), QStringLiteral("quartz")};
    const QStringList second{QStringLiteral("desk"),  QStringLiteral("flow"),  QStringLiteral("box"),   QStringLiteral("kit"),
                             QStringLiteral("lab"),   QStringLiteral("forge"), QStringLiteral("pad"),   QStringLiteral("hub"),
                             QStringLiteral("studio"), QStringLiteral("view"), QStringLiteral("sync"),  QStringLiteral("dock"),
                             QStringLiteral("works"), QStringLiteral("craft"), QStringLiteral("shelf"), QStringLiteral("mate")};
    const QStringList kinds{QStringLiteral("editor"), QStringLiteral("player"), QStringLiteral("client"), QStringLiteral("viewer"),
                            QStringLiteral("manager"), QStringLiteral("utility"), QStringLiteral("browser"),
                            QStringLiteral("converter"), QStringLiteral("recorder"), QStringLiteral("launcher")};
    const QStringList subjects{QStringLiteral("source code"), QStringLiteral("video"), QStringLiteral("mail"),
                               QStringLiteral("PDF documents"), QStringLiteral("git repositories"), QStringLiteral("music"),
                               QStringLiteral("notes"), QStringLiteral("VPN connections"), QStringLiteral("team chat"),
                               QStringLiteral("photos"), QStringLiteral("the clock"), QStringLiteral("zip archives"),
                               QStringLiteral("cloud storage"), QStringLiteral("fonts"), QStringLiteral("game controllers"),
                               QStringLiteral("screenshots"), QStringLiteral("databases"), QStringLiteral("podcasts")};
    for (int index = casks.size(), made = 0; index < size; ++index, ++made) {
        const QString a = first[made % first.size()];
        const QString b = second[(made / first.size()) % second.size()];
        const int round = made / (first.size() * second.size());
        const QString token = round ? QStringLiteral("%1%2-%3").arg(a, b).arg(round) : a + b;
        QString name = a + b;
        name[0] = name[0].toUpper();
        if (round)
            name += QStringLiteral(" %1").arg(round + 1);
        const QString kind = kinds[(made * 7) % kinds.size()];
        const QString subject = subjects[(made * 5 + round) % subjects.size()];
        const QString version = QStringLiteral("%1.%2.%3").arg(1 + made % 9).arg(made % 13).arg(made % 4);
        casks.append(QJsonObject{
            {QStringLiteral("token"), token},
            {QStringLiteral("full_token"), token},
            {QStringLiteral("tap"), QStringLiteral("homebrew/cask")},
            {QStringLiteral("name"), QJsonArray{name}},
            {QStringLiteral("desc"), QStringLiteral("%1 for %2").arg(kind.at(0).toUpper() + kind.mid(1), subject)},
            {QStringLiteral("homepage"), QStringLiteral("https://%1.example.org/").arg(token)},
            {QStringLiteral("url"), QStringLiteral("https://downloads.%1.example.org/%1-%2.dmg").arg(token, version)},
            {QStringLiteral("version"), version},
            {QStringLiteral("sha256"), QString(64, QLatin1Char('0' + made % 10))},
            {QStringLiteral("artifacts"), QJsonArray{QJsonObject{{QStringLiteral("app"), QJsonArray{name + QStringLiteral(".app")}}}}},
            {QStringLiteral("outdated"), false},
            {QStringLiteral("auto_updates"), made % 3 == 0},
            {QStringLiteral("deprecated"), false},
            {QStringLiteral("disabled"), false},
            {QStringLiteral("conflicts_with"), QJsonValue::Null}});
        // Below the fixture's counts, falling off with the rank.
        const qint64 count = 9000 / (1 + made / 40) + made % 17;
        items.append(QJsonObject{{QStringLiteral("number"), index + 1},
                                 {QStringLiteral("cask"), token},
                                 {QStringLiteral("count"), QLocale(QLocale::English).toString(count)},
                                 {QStringLiteral("percent"), QStringLiteral("0.00")}});
    }
    analytics.insert(QStringLiteral("items"), items);
    analytics.insert(QStringLiteral("total_items"), items.size());
    return {QJsonDocument(casks).toJson(QJsonDocument::Compact), QJsonDocument(analytics).toJson(QJsonDocument::Compact)};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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
    (void)QTest::qWaitFor([] { return CaskIconLoader::loadsInFlight() == 0; }, 5000);
    QTest::qWait(30);
}

} // namespace

int main(int argc, char* argv[])
{
    renderOffscreenInSoftware();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(helpText));
    parser.addHelpOption();
    parser.process(app);

    MainWindowMachineOptions options;
    std::tie(options.catalogue, options.analytics) = fullSizeCatalogue(catalogueSize);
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
    configureEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("mainWindow"), &model);
    QStringList errors;
    auto window = showSource(engine,
                             "import QtQuick\nimport Tarnova.Views.Main\n"
                             "ContentView { width: 1360; height: 880; model: mainWindow }\n",
                             &errors);
    if (!window || !errors.isEmpty()) {
        std::fprintf(stderr, "The window did not load:\n%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
        return 1;
    }
    (void)QTest::qWaitFor([&] { return model.pendingTasks() == 0; }, 60'000);
    calm();
    std::printf("catalogue: %d casks shown, software renderer, window %dx%d\n", model.filteredCount(),
                window->width(), window->height());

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

    // Scroll: every cask revealed on Top Charts, then down the grid a frame at a time.
    model.selectPage(SidebarSelection::discover(DiscoverItem::topCharts));
    calm();
    machine.harness->setRevealedCount(model.filteredCount());
    calm();
    QQuickItem* list = findItem(*window, QStringLiteral("caskList"));
    if (!list) {
        std::fprintf(stderr, "No cask list on Top Charts.\n");
        return 1;
    }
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
