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

#include "LoopbackHttpServer.h"
#include "ResidentMemory.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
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

The catalogue served is CATALOGUE.json, else one the generator writes into a
temporary folder (python3 GENERATOR OUT.json, the full 7,600-cask document),
named by --generator or by the environment variable
TARNOVA_CATALOGUE_GENERATOR; with neither, a small synthetic one.

Usage:
  bench_app_startup [CATALOGUE.json] [--generator make-catalogue.py]
                    [--renderer auto|software|opengl|both] [--runs N]

Runs on the platform Qt picks (offscreen when there is no display). Every
table names the scene graph backend each program drew with; --renderer sets
it for both programs ("auto" leaves the choice to them, "both" times the
software renderer and OpenGL one after the other).)";

constexpr int syntheticCasks = 1000;
constexpr int iconsShown = 500;
constexpr int iconSide = 128;
constexpr int childTimeout = 60'000;

// The system-wide monotonic clock, which parent and child read alike.
qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --- What the server serves ------------------------------------------------------

QString tokenAt(int index)
{
    return QStringLiteral("bench-app-%1").arg(index, 4, 10, QLatin1Char('0'));
}

// A small document of the catalogue's shape, for a run without the generator.
QByteArray syntheticCatalogue()
{
    QJsonArray casks;
    for (int i = 0; i < syntheticCasks; ++i) {
        const QString token = tokenAt(i);
        casks.append(QJsonObject{
            {QStringLiteral("token"), token},
            {QStringLiteral("full_token"), token},
            {QStringLiteral("name"), QJsonArray{QStringLiteral("Bench App %1").arg(i)}},
            {QStringLiteral("desc"), QStringLiteral("An application of the bench, number %1").arg(i)},
            {QStringLiteral("homepage"), QStringLiteral("https://example.org/%1").arg(token)},
            {QStringLiteral("url"), QStringLiteral("https://example.org/%1.dmg").arg(token)},
            {QStringLiteral("version"), QStringLiteral("1.%1.0").arg(i)},
            {QStringLiteral("sha256"), QString(64, QLatin1Char('a'))},
            {QStringLiteral("outdated"), false},
            {QStringLiteral("deprecated"), false},
            {QStringLiteral("disabled"), false},
            {QStringLiteral("artifacts"),
             QJsonArray{QJsonObject{{QStringLiteral("app"), QJsonArray{QStringLiteral("Bench App %1.app").arg(i)}}}}},
        });
    }
    return QJsonDocument(casks).toJson(QJsonDocument::Compact);
}

// The catalogue's tokens in document order.
QStringList tokensOf(const QByteArray& document)
{
    QStringList tokens;
    for (const QJsonValue& cask : QJsonDocument::fromJson(document).array())
        tokens.append(cask[QStringLiteral("token")].toString());
    return tokens;
}

std::optional<QByteArray> catalogueFromArguments(const QString& path, QString generator, QTemporaryDir& scratch)
{
    if (path.isEmpty() && generator.isEmpty())
        generator = qEnvironmentVariable("TARNOVA_CATALOGUE_GENERATOR");
    QString file = path;
    if (file.isEmpty()) {
        if (generator.isEmpty())
            return syntheticCatalogue();
        file = scratch.filePath(QStringLiteral("cask.json"));
        if (QProcess::execute(QStringLiteral("python3"), {generator, file}) != 0) {
            std::fprintf(stderr, "The generator failed: %s\n", qPrintable(generator));
            return std::nullopt;
        }
    }
    QFile document(file);
    if (!document.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(file));
        return std::nullopt;
    }
    return document.readAll();
}

QByteArray installCounts(const QStringList& tokens)
{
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

// An icon of its own colour for every cask shown, as a PNG.
QByteArray iconPNG(int index)
{
    QImage image(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv((index * 37) % 360, 160, 220));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(8, 8, iconSide - 16, iconSide - 16), 24, 24);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// --- The child that runs the application --------------------------------------------

const char* graphicsApiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Vulkan:
        return "vulkan";
    case QSGRendererInterface::OpenVG:
        return "openvg";
    default:
        return "other";
    }
}

// One line on standard output, read by the parent.
// `windowMade`: when the main window had been made and the event loop was
// about to run (the start of the process for the plain program).
void report(QQuickWindow& window, qint64 windowMade, qint64 firstFrame, qint64 catalogueFrame, int icons)
{
    const QSGRendererInterface* renderer = window.rendererInterface();
    std::printf("windowMade=%lld firstFrame=%lld catalogueFrame=%lld resident=%.1f icons=%d renderer=%s\n",
                qlonglong(windowMade), qlonglong(firstFrame), qlonglong(catalogueFrame), residentMegabytes(), icons,
                renderer ? graphicsApiName(renderer->graphicsApi()) : "none");
    std::fflush(stdout);
}

// Follows one window's frames: the time of the first, and `next`, which runs
// on the GUI thread after the next frame is on screen with the time it got there.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QQuickWindow& window) : QObject(&window), window_(window)
    {
        // The render thread swaps; the time is taken there, the rest runs here.
        connect(&window, &QQuickWindow::frameSwapped, this, [this] {
            const qint64 now = monotonicNanoseconds();
            QMetaObject::invokeMethod(this, [this, now] { swapped(now); }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    }

    qint64 firstFrame() const { return firstFrame_; }

    void afterNextFrame(std::function<void(qint64)> next)
    {
        pending_ = std::move(next);
        window_.update();
    }

private:
    void swapped(qint64 time)
    {
        if (firstFrame_ == 0)
            firstFrame_ = time;
        if (auto next = std::exchange(pending_, {}))
            next(time);
    }

    QQuickWindow& window_;
    std::function<void(qint64)> pending_;
    qint64 firstFrame_ = 0;
};

QCoro::Task<> loadIcon(QPointer<ImageCacheService> cache, Cask cask, std::shared_ptr<int> loaded,
                       std::function<void()> done)
{
    if (!cache)
        co_return;
    const std::optional<QImage> image = co_await cache->loadImage(std::move(cask));
    if (image)
        ++*loaded;
    done();
}

int applicationChild(int argc, char** argv)
{
    Q_UNUSED(argc);
    // Qt reads none of the child's arguments.
    int qtArgc = 1;
    return applicationMain(qtArgc, argv, [](TarnovaApp& app, TarnovaScenes& scenes) {
        const qint64 windowMade = monotonicNanoseconds();
        QQuickWindow* window = scenes.mainWindow();
        auto* watch = new FrameWatch(*window);
        auto catalogueFrame = std::make_shared<qint64>(0);

        CaskCatalogViewModel& catalog = app.catalog();
        auto waiting = std::make_shared<bool>(true);
        auto check = [&app, &catalog, windowMade, window, watch, waiting, catalogueFrame] {
            if (!*waiting || catalog.isLoading() || catalog.casks().isEmpty())
                return;
            *waiting = false;
            watch->afterNextFrame([&app, &catalog, windowMade, window, watch, catalogueFrame](qint64 time) {
                *catalogueFrame = time;
                // The icons the cards load, through the application's own cache.
                const QList<Cask> casks = catalog.casks().mid(0, iconsShown);
                auto loaded = std::make_shared<int>(0);
                auto remaining = std::make_shared<int>(int(casks.size()));
                for (const Cask& cask : casks)
                    loadIcon(&app.imageCache(), cask, loaded, [windowMade, window, watch, loaded, remaining, catalogueFrame] {
                        if (--*remaining > 0)
                            return;
                        watch->afterNextFrame([windowMade, window, watch, loaded, catalogueFrame](qint64) {
                            report(*window, windowMade, watch->firstFrame(), *catalogueFrame, *loaded);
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

// --- The child that runs the plain program -------------------------------------------

const char* const baselineWindow = R"(
import QtQuick
Window {
    width: 1360
    height: 880
    visible: true
    property var names: []
    property var icons: []
    property int loadedIcons: 0
    ListView {
        anchors.fill: parent
        model: parent.names
        delegate: Text { required property string modelData; text: modelData }
    }
    Flow {
        anchors.fill: parent
        Repeater {
            model: icons
            Image {
                required property string modelData
                width: 32
                height: 32
                asynchronous: true
                source: modelData
                onStatusChanged: if (status === Image.Ready || status === Image.Error) loadedIcons++
            }
        }
    }
}
)";

int baselineChild(int argc, char** argv, const QString& base)
{
    Q_UNUSED(argc);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(baselineWindow);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    auto* watch = new FrameWatch(*window);
    qint64 catalogueFrame = 0;
    QStringList iconTokens;
    window->update();

    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(base + QStringLiteral("/api/cask.json"))));
    QObject::connect(reply, &QNetworkReply::finished, window, [&] {
        QStringList names;
        const QJsonArray casks = QJsonDocument::fromJson(reply->readAll()).array();
        for (const QJsonValue& cask : casks) {
            names.append(cask[QStringLiteral("name")][0].toString());
            if (iconTokens.size() < iconsShown)
                iconTokens.append(cask[QStringLiteral("token")].toString());
        }
        reply->deleteLater();
        window->setProperty("names", names);
        watch->afterNextFrame([&](qint64 time) {
            catalogueFrame = time;
            QStringList icons;
            for (const QString& token : iconTokens)
                icons.append(base + QStringLiteral("/icons/") + token + QStringLiteral(".png"));
            window->setProperty("icons", icons);
        });
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (iconTokens.isEmpty() || window->property("loadedIcons").toInt() < iconTokens.size())
            return;
        poll.stop();
        watch->afterNextFrame([&](qint64) {
            report(*window, 0, watch->firstFrame(), catalogueFrame, window->property("loadedIcons").toInt());
            QCoreApplication::exit(0);
        });
    });
    poll.start(5);
    QTimer::singleShot(childTimeout, window, [] { QCoreApplication::exit(1); });
    return QGuiApplication::exec();
}

// --- The parent --------------------------------------------------------------------

struct Figures {
    double windowMade = 0;  // ms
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

// Runs one child to its end while this loop serves it; its figures, or none.
std::optional<Figures> runChild(const QString& mode, const QString& base, RendererSetting renderer,
                                std::atomic<qint64>& documentSent)
{
    QTemporaryDir home;
    const QString root = home.path();
    for (const char* folder : {"config", "cache", "data", "runtime"})
        QDir().mkpath(root + u'/' + QLatin1String(folder));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // Where the application reads its settings from, on this fresh home.
        UserDefaults defaults(root + QStringLiteral("/config/Tarnova/defaults.cbor"));
        defaults.setValue(RemoteSources::homebrewAPIBaseURLKey, base);
        defaults.setValue(RemoteSources::iconMirrorBaseURLKey, base + QStringLiteral("/icons/"));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (renderer != RendererSetting::automatic) {
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (renderer == RendererSetting::software)
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        else
            environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(childTimeout + 10'000, &loop, [&child] { child.kill(); });
    documentSent = 0;
    const qint64 started = monotonicNanoseconds();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, QStringLiteral("--base"), base});
    loop.exec();

    const QByteArray errors = child.readAllStandardError();
    QMap<QString, QString> values;
    for (const QByteArray& part : child.readAllStandardOutput().trimmed().split(' ')) {
        const qsizetype equals = part.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(part.left(equals)), QString::fromUtf8(part.mid(equals + 1)));
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !values.contains(QStringLiteral("resident"))) {
        std::fprintf(stderr, "The %s run failed (status %d):\n%s\n", qPrintable(mode), child.exitCode(), errors.constData());
        return std::nullopt;
    }
    Figures figures;
    figures.firstFrame = double(values.value(QStringLiteral("firstFrame")).toLongLong() - started) / 1e6;
    const qint64 windowMade = values.value(QStringLiteral("windowMade")).toLongLong();
    figures.windowMade = windowMade ? double(windowMade - started) / 1e6 : 0;
    figures.catalogue = double(values.value(QStringLiteral("catalogueFrame")).toLongLong() - documentSent) / 1e6;
    figures.resident = values.value(QStringLiteral("resident")).toDouble();
    figures.icons = values.value(QStringLiteral("icons")).toInt();
    figures.renderer = values.value(QStringLiteral("renderer"));
    return figures;
}

// An icon route for every token, each PNG made when first asked for.
void serveIcons(test::LoopbackHttpServer& server, const QStringList& tokens)
{
    auto made = std::make_shared<QHash<QString, QByteArray>>();
    for (int i = 0; i < tokens.size(); ++i) {
        const QString token = tokens[i];
        server.setHandler(QStringLiteral("/icons/") + token + QStringLiteral(".png"), [made, token, i](const QHttpServerRequest&) {
            auto found = made->find(token);
            if (found == made->end())
                found = made->insert(token, iconPNG(i));
            return test::LoopbackHttpServer::Response{200, *found, {{"Content-Type", "image/png"}}};
        });
    }
}

struct Series {
    QList<double> windowMade, first, catalogue, resident;
    int icons = 0;
    QString renderer;
};

void printTable(const Series (&series)[2], RendererSetting setting, int casks, int runs)
{
    std::printf("Start of Tarnova, %d casks served, %d icons loaded, %s; medians of %d runs\n", casks, iconsShown,
                rendererSettingName(setting), runs);
    std::printf("  %-46s %10s %10s %10s\n", "", "Tarnova", "baseline", "target");
    std::printf("  %-46s %7.0f ms %7.0f ms %10s   ratio %.2f (<= 2)\n",
                "process start to the main window's first frame", median(series[0].first), median(series[1].first),
                "", median(series[0].first) / std::max(1.0, median(series[1].first)));
    std::printf("  %-46s %7.0f ms\n", "  of it, until the window is made", median(series[0].windowMade));
    std::printf("  %-46s %7.0f ms %7.0f ms %10s\n", "document sent to the first frame showing it",
                median(series[0].catalogue), median(series[1].catalogue), "<= 300 ms");
    std::printf("  %-46s %7.1f MB %7.1f MB %10s\n", "resident, catalogue loaded and icons shown",
                median(series[0].resident), median(series[1].resident), "<= 200 MB");
    std::printf("  icons that loaded: Tarnova %d, baseline %d\n", series[0].icons, series[1].icons);
    std::printf("  renderer: Tarnova %s, baseline %s\n", qPrintable(series[0].renderer), qPrintable(series[1].renderer));
}

int parentMain(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(helpText));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("catalogue"), QStringLiteral("The catalogue document to serve."),
                                 QStringLiteral("[CATALOGUE.json]"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each program (5)."),
                                        QStringLiteral("count"), QStringLiteral("5"));
    const QCommandLineOption generatorOption(
        QStringLiteral("generator"), QStringLiteral("The catalogue generator to run when no catalogue is given."),
        QStringLiteral("script"));
    const QCommandLineOption rendererOption(QStringLiteral("renderer"),
                                            QStringLiteral("auto, software, opengl or both (auto)."),
                                            QStringLiteral("backend"), QStringLiteral("auto"));
    parser.addOption(runsOption);
    parser.addOption(generatorOption);
    parser.addOption(rendererOption);
    parser.process(application);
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

    QTemporaryDir scratch;
    const std::optional<QByteArray> read =
        catalogueFromArguments(parser.positionalArguments().value(0), parser.value(generatorOption), scratch);
    if (!read)
        return 1;
    const QByteArray document = *read;
    const QStringList tokens = tokensOf(document);

    test::LoopbackHttpServer server;
    if (!server.isListening()) {
        std::fprintf(stderr, "No loopback server.\n");
        return 1;
    }
    std::atomic<qint64> documentSent{0};
    server.setHandler(QStringLiteral("/api/cask.json"), [&document, &documentSent](const QHttpServerRequest&) {
        // The first answer of a run is the one the window waits for.
        if (documentSent == 0)
            documentSent = monotonicNanoseconds();
        return test::LoopbackHttpServer::Response{200, document, {}};
    });
    const QByteArray counts = installCounts(tokens);
    for (const char* period : {"30d", "90d", "365d"})
        server.setRoute(QStringLiteral("/api/analytics/cask-install/%1.json").arg(QLatin1String(period)),
                        {200, counts, {}});
    serveIcons(server, tokens);
    const QString base = server.baseUrl().toString();

    const QString modes[2] = {QStringLiteral("application"), QStringLiteral("baseline")};
    for (const RendererSetting setting : settings) {
        Series series[2];
        for (int run = 0; run < runs; ++run) {
            for (int m = 0; m < 2; ++m) {
                const std::optional<Figures> figures = runChild(modes[m], base, setting, documentSent);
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
        printTable(series, setting, int(tokens.size()), runs);
    }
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
            return baselineChild(argc, argv, base);
        }
    }
    return parentMain(argc, argv);
}
