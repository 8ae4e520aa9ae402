#include "catalog/IconDiskCache.h"
#include "catalog/ImageCacheService.h"

#include "FifoGate.h"
#include "FileTree.h"
#include "Gzip.h"
#include "PngChunks.h"
#include "PoolHold.h"
#include "ReportCollector.h"
#include "ResidentMemory.h"
#include "StallingServer.h"
#include "TestSupport.h"
#include "support/CrashReporter.h"
#include "support/CrashReportingClient.h"
#include "catalog/RemoteSources.h"
#include "support/CancellationToken.h"
#include "support/UserDefaults.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDataStream>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace tarnova;
using namespace tarnova::test;

namespace {

const QDateTime epoch = QDateTime(QDate(2026, 8, 1), QTime(12, 0), Qt::UTC);

// A PNG of one colour; in a format with a colour table, a few kilobytes
// whatever its pixels.
QByteArray pngOf(Qt::GlobalColor color, QSize pixels, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(pixels, format);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        image.setColorTable({QColor(color).rgb(), qRgb(255, 255, 255)});
        image.fill(0);
    } else {
        image.fill(color);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngOf(Qt::GlobalColor color, int side = 4)
{
    return pngOf(color, QSize(side, side));
}

QColor colorOf(const std::optional<QImage>& image)
{
    return image ? image->pixelColor(0, 0) : QColor();
}

// Where an SVG body names local files: replaced by a folder of the test's own.
const QByteArray namedFolder = "@FOLDER@";

// A 64-pixel square SVG of `inside`.
QByteArray svgOf(const QByteArray& inside)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(width="64" height="64">)"
        + inside + "</svg>";
}

QByteArray svgNaming(const QByteArray& file)
{
    return svgOf(R"(<image width="64" height="64" xlink:href=")" + namedFolder + '/' + file + R"("/>)");
}

// An icon file whose one entry says it is 16 x 16 and holds the PNG.
QByteArray icoHolding(const QByteArray& png)
{
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Reserved, an icon, one entry; then 16 x 16 pixels, no palette, one
    // plane of 32 bits, and where the PNG lies.
    out << quint16(0) << quint16(1) << quint16(1) << quint8(16) << quint8(16) << quint8(0) << quint8(0)
        << quint16(1) << quint16(32) << quint32(png.size()) << quint32(22);
    out.writeRawData(png.constData(), int(png.size()));
    return ico;
}

// The files an SVG body names, in a folder of their own: a picture, and a
// pipe that nothing may open.
struct NamedFiles {
    NamedFiles() { writeFile(folder.filePath("picture.png"), pngOf(Qt::red, 64)); }
    QByteArray filled(QByteArray body) const { return body.replace(namedFolder, QFile::encodeName(folder.path())); }

    QTemporaryDir folder;
    FifoTrap pipe{folder.filePath("pipe")};
};

Cask caskInstalling(const QString& token, const QString& artifactKey)
{
    Cask cask;
    cask.token = token;
    ArtifactStanza stanza;
    stanza.keys = {artifactKey};
    cask.artifacts = QList<ArtifactStanza>{stanza};
    return cask;
}

Cask appCask(const QString& token)
{
    return caskInstalling(token, QStringLiteral("app"));
}

// A command-line-only cask.
Cask toolCask(const QString& token)
{
    return caskInstalling(token, QStringLiteral("binary"));
}

// The icon sources on one loopback server. Each path answers with a status
// and body; unknown paths answer 404. Held paths wait until released.
class IconServer {
public:
    IconServer()
    {
        server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const QString path = request.url().path();
            requests.append(path);
            if (held_.contains(path))
                waiting_.append({path, QPointer<QTcpSocket>(responder.socket()),
                                 std::make_shared<QHttpServerResponder>(std::move(responder))});
            else
                answer(path, responder);
        });
        port_ = server_.listen(QHostAddress::LocalHost);
    }

    QString base(const QString& folder) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(folder);
    }
    IconSources sources() const
    {
        return {base("mirror/"), base("repo/"), base("archive/cask-")};
    }

    void serve(const QString& path, int status, const QByteArray& body = {}) { routes_[path] = {status, body}; }
    void hold(const QString& path) { held_.insert(path); }
    void releaseAll()
    {
        held_.clear();
        // A client that gave up meanwhile took its socket with it.
        for (const Waiting& waiting : std::exchange(waiting_, {})) {
            if (waiting.socket)
                answer(waiting.path, *waiting.responder);
        }
    }

    // Held requests whose client is still connected.
    int heldConnections() const
    {
        return int(std::count_if(waiting_.cbegin(), waiting_.cend(), [](const Waiting& waiting) {
            return waiting.socket && waiting.socket->state() == QAbstractSocket::ConnectedState;
        }));
    }

    QStringList requests;

private:
    void answer(const QString& path, QHttpServerResponder& responder)
    {
        const auto route = routes_.value(path, {404, QByteArray()});
        responder.write(route.second, "image/png", QHttpServerResponder::StatusCode(route.first));
    }

    QHttpServer server_;
    quint16 port_ = 0;
    QHash<QString, QPair<int, QByteArray>> routes_;
    QSet<QString> held_;
    struct Waiting {
        QString path;
        QPointer<QTcpSocket> socket;
        std::shared_ptr<QHttpServerResponder> responder;
    };
    QList<Waiting> waiting_;
};

// A loopback address where nothing listens: requests to it get no answer.
QString unreachableBase()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/gone/").arg(probe.serverPort());
}

// What the process writes to its standard error while `work` runs (libpng
// writes its errors there itself, past Qt's message handler).
QByteArray standardErrorDuring(const std::function<void()>& work)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArrayLiteral("no file to take the standard error");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// Ends a turn of the application's event loop as a quit ends it, which
// tells whoever listens that the application is about to quit.
void quitEventLoop()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

enum class Known { unknownSet, inSet, notInSet };

// Work of the service that waits when the service ends.
enum class Underway { diskRead, networkLoad, sharedLoad, upgrade, clear };

} // namespace

Q_DECLARE_METATYPE(Known)
Q_DECLARE_METATYPE(Underway)

class tst_ImageCacheService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void memoryHitNeedsNoDiskOrNetwork();
    void sources_data();
    void sources();
    void missMarkerAges_data();
    void missMarkerAges();
    void oneNetworkLoadPerToken();
    void aSharedLoadEndsOnlyWithItsLastWaiter();
    void clearDuringLoadLeavesFolderEmpty();
    void fallbackIconIsUpgraded();
    void failedUpgradeWaitsAnotherDay();
    void upgradesLeaveTheIconsOnScreenTheirPlaces_data();
    void upgradesLeaveTheIconsOnScreenTheirPlaces();
    void legacyCommandLineIcon_data();
    void legacyCommandLineIcon();
    void undecodableFileIsReplaced();
    void largeIconIsKeptAtTheShownSize();
    void onlyABoundedPngIsAnIcon_data();
    void onlyABoundedPngIsAnIcon();
    void aQuitDropsTheDecodesNotBegun_data();
    void aQuitDropsTheDecodesNotBegun();
    void quittingAmidDecodesEndsAtOnce_data();
    void quittingAmidDecodesEndsAtOnce();
    void slowIconsOfCasksScrolledPastStayBounded_data();
    void slowIconsOfCasksScrolledPastStayBounded();
    void keptSideFollowsThePixelRatio_data();
    void keptSideFollowsThePixelRatio();
    void keptSideCanChange();
    void memoryKeepsTheRecentlyUsedIcons();
    void purgeRunsAtCreation();
    void diskFailuresAreReported();
    void hostileTokensGetNoIcon_data();
    void hostileTokensGetNoIcon();
    void failedTransfersMarkNothing_data();
    void failedTransfersMarkNothing();
    void unsetSourcesAskNobody();
    void goneDiskCacheFailsCleanly();
    void workUnderWayEndsWithTheService_data();
    void workUnderWayEndsWithTheService();
    void imageFormatsWarmUpDecodesAndEncodes();

private:
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    std::optional<QImage> load(const Cask& cask) { return QCoro::waitFor(service_->loadImage(cask)); }
    void settle()
    {
        // Every call queued on the disk cache before this one has run and answered.
        QCoro::waitFor(qCoro(disk_->generation()).waitForFinished());
    }
    void newService()
    {
        service_ = std::make_unique<ImageCacheService>(session_.get(), disk_.get(), [this] { return sources_; });
        settle();
    }
    // Quits as the program does, then ends the service and the disk cache:
    // within a few seconds, every load answered.
    void quitAtOnce(const std::vector<QCoro::Task<std::optional<QImage>>>& loads)
    {
        QElapsedTimer quitting;
        quitting.start();
        quitEventLoop();
        service_.reset();
        disk_.reset();
        QVERIFY2(quitting.elapsed() < 3000, qPrintable(QString::number(quitting.elapsed())));
        for (const QCoro::Task<std::optional<QImage>>& loading : loads)
            QVERIFY(loading.isReady());
    }
    void setKnown(Known known)
    {
        if (known == Known::unknownSet)
            service_->setKnownIconTokens([] { return std::nullopt; });
        else
            service_->setKnownIconTokens(
                [known] { return QSet<QString>{known == Known::inSet ? "app" : "someone-else"}; });
    }

    std::unique_ptr<QTemporaryDir> root_;
    QString folder_;
    ManualClock clock_{epoch};
    std::unique_ptr<QNetworkAccessManager> session_;
    std::unique_ptr<IconServer> server_;
    IconSources sources_;
    std::unique_ptr<IconDiskCache> disk_;
    std::unique_ptr<ImageCacheService> service_;
};

void tst_ImageCacheService::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    folder_ = root_->filePath("Tarnova/icons");
    clock_.set(epoch);
    // A fresh session per case, so no connection outlives its server.
    session_ = std::make_unique<QNetworkAccessManager>();
    server_ = std::make_unique<IconServer>();
    sources_ = server_->sources();
    disk_ = std::make_unique<IconDiskCache>(folder_, clock_.clock());
    newService();
}

void tst_ImageCacheService::cleanup()
{
    service_.reset();
    disk_.reset();
    session_.reset();
    server_.reset();
    root_.reset();
}

void tst_ImageCacheService::memoryHitNeedsNoDiskOrNetwork()
{
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    QCOMPARE(server_->requests, QStringList{"/mirror/app.png"});

    // The stored file is a PNG of the icon.
    QImage stored(path("app.png"));
    QCOMPARE(stored.pixelColor(0, 0), QColor(Qt::red));

    QVERIFY(QFile::remove(path("app.png")));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    QCOMPARE(server_->requests.size(), 1);
    QVERIFY(!QFile::exists(path("app.png")));
}

void tst_ImageCacheService::sources_data()
{
    // Source answers: 200 an image, 201 a body that is no image, 404, 0 no
    // answer (nothing listens); requests lists those that reached the server.
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<Known>("known");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<int>("repository");
    QTest::addColumn<int>("archive");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("files");

    const QString m = "/mirror/app.png", r = "/repo/app.png", a = "/archive/cask-app/AppIcon.png";
    const QColor none;
    QTest::newRow("mirror") << false << Known::inSet << 200 << 200 << 200 << QColor(Qt::red) << QStringList{m}
                            << QStringList{".generated-purge-done", "app.png"};
    QTest::newRow("repository after a mirror miss")
        << false << Known::unknownSet << 404 << 200 << 200 << QColor(Qt::green) << QStringList{m, r}
        << QStringList{".generated-purge-done", "app.png"};
    QTest::newRow("mirror body is no image") << false << Known::inSet << 201 << 200 << 200 << QColor(Qt::green)
                                             << QStringList{m, r} << QStringList{".generated-purge-done", "app.png"};
    QTest::newRow("archive after two misses")
        << false << Known::inSet << 404 << 404 << 200 << QColor(Qt::blue) << QStringList{m, r, a}
        << QStringList{".generated-purge-done", "app.fallback", "app.png"};
    QTest::newRow("token outside the icon set goes to the archive")
        << false << Known::notInSet << 200 << 200 << 200 << QColor(Qt::blue) << QStringList{a}
        << QStringList{".generated-purge-done", "app.fallback", "app.png"};
    QTest::newRow("a miss, then no answers, still marks a miss")
        << false << Known::inSet << 404 << 0 << 0 << none << QStringList{m}
        << QStringList{".generated-purge-done", "app.miss"};
    QTest::newRow("archive miss marks a miss") << false << Known::notInSet << 200 << 200 << 404 << none
                                               << QStringList{a} << QStringList{".generated-purge-done", "app.miss"};
    QTest::newRow("no answers mark nothing") << false << Known::inSet << 0 << 0 << 0 << none << QStringList{}
                                             << QStringList{".generated-purge-done"};
    QTest::newRow("command-line cask skips the archive")
        << true << Known::inSet << 404 << 404 << 200 << none << QStringList{m, r}
        << QStringList{".generated-purge-done", "app.miss"};
    QTest::newRow("command-line cask outside the icon set asks nobody")
        << true << Known::notInSet << 200 << 200 << 200 << none << QStringList{}
        << QStringList{".generated-purge-done"};
}

void tst_ImageCacheService::sources()
{
    QFETCH(bool, commandLine);
    QFETCH(Known, known);
    QFETCH(int, mirror);
    QFETCH(int, repository);
    QFETCH(int, archive);
    QFETCH(QColor, expected);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, files);

    const auto body = [](int status, Qt::GlobalColor color) {
        return status == 200 ? pngOf(color) : QByteArray("<html>not here</html>");
    };
    server_->serve("/mirror/app.png", mirror == 201 ? 200 : mirror, body(mirror, Qt::red));
    server_->serve("/repo/app.png", repository, body(repository, Qt::green));
    server_->serve("/archive/cask-app/AppIcon.png", archive, body(archive, Qt::blue));
    const QString gone = unreachableBase();
    if (mirror == 0)
        sources_.iconMirrorBaseURL = gone;
    if (repository == 0)
        sources_.iconRepositoryBaseURL = gone;
    if (archive == 0)
        sources_.fallbackIconArchiveBaseURL = gone;
    setKnown(known);

    const std::optional<QImage> image = load(commandLine ? toolCask("app") : appCask("app"));
    QCOMPARE(colorOf(image), expected);
    QCOMPARE(server_->requests, requests);
    settle();
    QCOMPARE(filesBelow(folder_), files);
}

void tst_ImageCacheService::missMarkerAges_data()
{
    QTest::addColumn<Known>("known");
    QTest::addColumn<int>("markerAge");
    QTest::addColumn<bool>("asks");
    QTest::newRow("unknown set, fresh") << Known::unknownSet << 899 << false;
    QTest::newRow("unknown set, at the limit") << Known::unknownSet << 900 << true;
    QTest::newRow("in the set, at the limit") << Known::inSet << 900 << true;
    QTest::newRow("outside the set, a day less a second") << Known::notInSet << 86399 << false;
    QTest::newRow("outside the set, a day") << Known::notInSet << 86400 << true;
}

void tst_ImageCacheService::missMarkerAges()
{
    QFETCH(Known, known);
    QFETCH(int, markerAge);
    QFETCH(bool, asks);
    setKnown(known);
    QVERIFY(load(appCask("app")) == std::nullopt); // every source answers 404
    QVERIFY(QFile::exists(path("app.miss")));
    setModificationDate(path("app.miss"), clock_.now());
    server_->requests.clear();

    clock_.advance(markerAge);
    QVERIFY(load(appCask("app")) == std::nullopt);
    QCOMPARE(!server_->requests.isEmpty(), asks);
}

void tst_ImageCacheService::oneNetworkLoadPerToken()
{
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    server_->hold("/mirror/app.png");
    QCoro::Task<std::optional<QImage>> first = service_->loadImage(appCask("app"));
    QTRY_COMPARE(server_->requests.size(), 1);
    QCoro::Task<std::optional<QImage>> second = service_->loadImage(appCask("app"));
    // The second load reads the generation, the disk and the miss marker,
    // each answered before the next settle returns; it then finds the first.
    for (int step = 0; step < 4; ++step)
        settle();
    QCOMPARE(server_->requests.size(), 1);

    server_->releaseAll();
    QCOMPARE(colorOf(QCoro::waitFor(first)), QColor(Qt::red));
    QCOMPARE(colorOf(QCoro::waitFor(second)), QColor(Qt::red));
    QCOMPARE(server_->requests, QStringList{"/mirror/app.png"});
}

void tst_ImageCacheService::aSharedLoadEndsOnlyWithItsLastWaiter()
{
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    server_->serve("/repo/app.png", 404);
    server_->hold("/mirror/app.png");
    CancellationToken firstView, secondView;
    QCoro::Task<std::optional<QImage>> first = service_->loadImage(appCask("app"), firstView);
    QTRY_COMPARE(server_->heldConnections(), 1);
    QCoro::Task<std::optional<QImage>> second = service_->loadImage(appCask("app"), secondView);
    for (int step = 0; step < 4; ++step)
        settle();

    // The view that started the load gives up: it answers none at once, and
    // the load goes on for the other.
    firstView.cancel();
    QVERIFY(QCoro::waitFor(first) == std::nullopt);
    QCOMPARE(server_->heldConnections(), 1);
    QCOMPARE(service_->networkLoadsInFlight(), 1);

    // A third view joins, and the other two give up: the request stops, no
    // other source is asked, and no miss is marked.
    CancellationToken thirdView;
    QCoro::Task<std::optional<QImage>> third = service_->loadImage(appCask("app"), thirdView);
    for (int step = 0; step < 4; ++step)
        settle();
    secondView.cancel();
    QCOMPARE(server_->heldConnections(), 1);
    thirdView.cancel();
    QVERIFY(QCoro::waitFor(second) == std::nullopt);
    QVERIFY(QCoro::waitFor(third) == std::nullopt);
    QCOMPARE(service_->networkLoadsInFlight(), 0);
    QTRY_COMPARE(server_->heldConnections(), 0);
    settle();
    QCOMPARE(server_->requests, QStringList{"/mirror/app.png"});
    QCOMPARE(filesBelow(folder_), QStringList{".generated-purge-done"});

    // A later load of the token starts afresh.
    server_->releaseAll();
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
}

void tst_ImageCacheService::clearDuringLoadLeavesFolderEmpty()
{
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    server_->serve("/repo/app.png", 404);
    server_->hold("/mirror/app.png");
    QCoro::Task<std::optional<QImage>> loading = service_->loadImage(appCask("app"));
    QTRY_COMPARE(server_->requests.size(), 1);

    QCoro::waitFor(service_->clearAll());
    server_->releaseAll();
    const std::optional<QImage> image = QCoro::waitFor(loading);
    // The cancelled load asks nothing more and leaves no trace.
    QCOMPARE(server_->requests, QStringList{"/mirror/app.png"});
    QVERIFY(image == std::nullopt);
    settle();
    QCOMPARE(filesBelow(folder_), QStringList{});

    // Later loads cache again under the new generation.
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    settle();
    QCOMPARE(filesBelow(folder_), QStringList{"app.png"});
}

void tst_ImageCacheService::fallbackIconIsUpgraded()
{
    server_->serve("/mirror/app.png", 404);
    server_->serve("/repo/app.png", 404);
    server_->serve("/archive/cask-app/AppIcon.png", 200, pngOf(Qt::blue));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::blue));
    settle();
    QVERIFY(QFile::exists(path("app.fallback")));
    setModificationDate(path("app.fallback"), clock_.now());

    // Not a day old yet: the stored icon, and no upgrade.
    clock_.advance(86399);
    newService();
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    server_->requests.clear();
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::blue));
    settle();
    QCOMPARE(server_->requests, QStringList{});

    clock_.advance(1);
    newService();
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::blue));
    QTRY_VERIFY(!QFile::exists(path("app.fallback")));
    QCOMPARE(QImage(path("app.png")).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    QCOMPARE(server_->requests, QStringList{"/mirror/app.png"});
}

void tst_ImageCacheService::failedUpgradeWaitsAnotherDay()
{
    writeFile(path("app.png"), pngOf(Qt::blue));
    writeFile(path("app.fallback"));
    setModificationDate(path("app.fallback"), clock_.now().addDays(-2));

    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::blue));
    QTRY_COMPARE(modificationDate(path("app.fallback")), clock_.now());
    QCOMPARE(server_->requests, (QStringList{"/mirror/app.png", "/repo/app.png"}));
    QCOMPARE(QImage(path("app.png")).pixelColor(0, 0), QColor(Qt::blue));
}

void tst_ImageCacheService::upgradesLeaveTheIconsOnScreenTheirPlaces_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("then the source answers the upgrades") << false;
    QTest::newRow("then the program quits") << true;
}

// Icons that came from the archive over a day ago show, and their upgrades
// go to a source that never answers for them (a host that drops packets):
// the icons of the cards shown next, from a working source, come at once,
// however long a transfer may go without an answer.
void tst_ImageCacheService::upgradesLeaveTheIconsOnScreenTheirPlaces()
{
    QFETCH(bool, quit);
    const auto stale = [](int i) { return QStringLiteral("stale-%1").arg(i); };
    const auto fresh = [](int i) { return QStringLiteral("fresh-%1").arg(i); };
    const int upgrades = 24;
    const int shown = 12;
    for (int i = 0; i < upgrades; ++i) {
        writeFile(path(stale(i) + ".png"), pngOf(Qt::blue));
        writeFile(path(stale(i) + ".fallback"));
        setModificationDate(path(stale(i) + ".fallback"), clock_.now().addDays(-2));
        server_->serve("/mirror/" + stale(i) + ".png", 200, pngOf(Qt::red));
        server_->hold("/mirror/" + stale(i) + ".png");
        server_->hold("/repo/" + stale(i) + ".png");
    }
    for (int i = 0; i < shown; ++i)
        server_->serve("/mirror/" + fresh(i) + ".png", 200, pngOf(Qt::red));
    // So the upgrades hold on for the whole test, and nothing shown may wait for them.
    service_->setTransferTimeout(std::chrono::hours(1));

    // Each upgrade has asked for its turn by the time its load answers.
    for (int i = 0; i < upgrades; ++i)
        QCOMPARE(colorOf(load(appCask(stale(i)))), QColor(Qt::blue));
    std::vector<QCoro::Task<std::optional<QImage>>> loads;
    for (int i = 0; i < shown; ++i)
        loads.push_back(service_->loadImage(appCask(fresh(i))));
    // Within a budget far below that timeout, behind which they used to wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(loads.cbegin(), loads.cend(), [](const auto& loading) { return loading.isReady(); }), 30'000);
    for (QCoro::Task<std::optional<QImage>>& loading : loads)
        QCOMPARE(colorOf(QCoro::waitFor(loading)), QColor(Qt::red));
    // Only so many upgrades are asked for at once.
    QTRY_COMPARE(server_->heldConnections(), ImageCacheService::upgradesAtOnce);
    QCOMPARE(server_->requests.filter("/stale-").size(), ImageCacheService::upgradesAtOnce);

    if (quit) {
        // Upgrades waiting for an answer or for their turn hold no quit.
        quitAtOnce(loads);
        return;
    }
    // Once the source answers, every upgrade comes in turn.
    server_->releaseAll();
    for (int i = 0; i < upgrades; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path(stale(i) + ".fallback")), 30'000);
    for (int i = 0; i < upgrades; ++i)
        QCOMPARE(colorOf(load(appCask(stale(i)))), QColor(Qt::red));
}

void tst_ImageCacheService::legacyCommandLineIcon_data()
{
    QTest::addColumn<QDateTime>("storedAt");
    QTest::addColumn<QColor>("expected");
    const QDateTime cutoff = ImageCacheService::commandLineIconCutoff();
    QTest::newRow("stored before the cut-off") << cutoff.addSecs(-1) << QColor(Qt::red);
    QTest::newRow("stored at the cut-off") << cutoff << QColor(Qt::blue);
    QTest::newRow("stored after the cut-off") << cutoff.addDays(1) << QColor(Qt::blue);
}

void tst_ImageCacheService::legacyCommandLineIcon()
{
    QFETCH(QDateTime, storedAt);
    QFETCH(QColor, expected);
    writeFile(path("app.png"), pngOf(Qt::blue));
    setModificationDate(path("app.png"), storedAt);
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));

    QCOMPARE(colorOf(load(toolCask("app"))), expected);
    QCOMPARE(server_->requests.isEmpty(), expected == QColor(Qt::blue));
}

void tst_ImageCacheService::undecodableFileIsReplaced()
{
    writeFile(path("app.png"), "not an image");
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    settle();
    QCOMPARE(QImage(path("app.png")).pixelColor(0, 0), QColor(Qt::red));
}

void tst_ImageCacheService::largeIconIsKeptAtTheShownSize()
{
    const int side = service_->decodedIconSide();
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red, 4 * side));
    const std::optional<QImage> fetched = load(appCask("app"));
    QCOMPARE(fetched ? fetched->size() : QSize(), QSize(side, side));
    QCOMPARE(colorOf(fetched), QColor(Qt::red));
    settle();
    // The disk keeps the whole icon.
    QCOMPARE(QImage(path("app.png")).size(), QSize(4 * side, 4 * side));

    writeFile(path("big.png"), pngOf(Qt::green, 2 * side));
    const std::optional<QImage> read = load(appCask("big"));
    QCOMPARE(read ? read->size() : QSize(), QSize(side, side));
}

void tst_ImageCacheService::onlyABoundedPngIsAnIcon_data()
{
    // What the mirror serves; the pixels a PNG's header declares.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<bool>("refused");
    const auto png = [](QSize pixels, QImage::Format format) { return pngOf(Qt::red, pixels, format); };
    const QSize wide(3000, 1000), square(2000, 2000), most(4096, 4096), over(4097, 4097), huge(5000, 5000),
        strip(20000, 1000), small(8, 8);
    QTest::newRow("wider than any icon a maker ships") << png(wide, QImage::Format_Indexed8) << wide << false;
    QTest::newRow("larger than any icon a maker ships, one bit a pixel")
        << png(square, QImage::Format_Mono) << square << false;
    QTest::newRow("as many pixels as an icon may have") << png(most, QImage::Format_Indexed8) << most << false;
    QTest::newRow("one pixel more a side") << png(over, QImage::Format_Indexed8) << over << true;
    QTest::newRow("millions of pixels in a few kilobytes") << png(huge, QImage::Format_Indexed8) << huge << true;
    QTest::newRow("a strip of millions of pixels") << png(strip, QImage::Format_Mono) << strip << true;
    QTest::newRow("compressed comments before the pixels")
        << withCompressedComments(png(small, QImage::Format_ARGB32), 8, 256 * 1024) << small << false;
    // Qt's other readers would take each of these as an image of 64 or 16 pixels a side.
    QTest::newRow("a compressed SVG with a large comment")
        << gzipped(svgOf("<!--" + QByteArray(1024 * 1024, ' ') + R"(--><rect width="64" height="64" fill="red"/>)"))
        << QSize() << true;
    QTest::newRow("an SVG naming a local picture") << svgNaming("picture.png") << QSize() << true;
    QTest::newRow("an SVG naming a pipe") << svgNaming("pipe") << QSize() << true;
    QTest::newRow("an icon file that says 16 x 16 and holds a PNG of 5000 x 5000")
        << icoHolding(png(huge, QImage::Format_Indexed8)) << QSize() << true;
    QTest::newRow("an icon file that says 16 x 16 and holds a PNG of 2000 x 2000")
        << icoHolding(png(square, QImage::Format_Indexed8)) << QSize() << true;
    // Unpacked whole, as libpng does by itself, these cost gigabytes of work
    // or hundreds of megabytes each.
    const QRgb red = qRgb(255, 0, 0);
    const QSize icon(16, 16);
    QTest::newRow("image data going on for gigabytes past the image")
        << solidPng(icon, red, 8, false, 4000) << icon << true;
    // Padding after the end of the compressed stream unpacks to nothing: the platform's reader shows such icons.
    QTest::newRow("padding after the compressed image data")
        << withPaddedImageData(pngOf(Qt::red, small), 64) << small << false;
    QTest::newRow("padding after the compressed data of a large image")
        << withPaddedImageData(solidPng(square, red), 4096) << square << false;
    // Once every row is there, image data cut short inside its final
    // checksum, or with a wrong one, still holds the whole image; cut before
    // its last row, it holds none.
    for (const int present : {3, 2, 1}) {
        QTest::addRow("image data cut with %d of its checksum's 4 bytes there", present)
            << withImageDataCut(pngOf(Qt::red, small), 4 - present) << small << false;
        QTest::addRow("the data of a large image cut with %d of its checksum's 4 bytes there", present)
            << withImageDataCut(solidPng(square, red), 4 - present) << square << false;
    }
    QTest::newRow("image data cut before its checksum") << withImageDataCut(pngOf(Qt::red, small), 4) << small << false;
    QTest::newRow("the data of a large image with a wrong checksum")
        << withWrongChecksum(solidPng(square, red)) << square << false;
    // The file itself cut there: its last chunk's CRC and the end chunk are gone too.
    QTest::newRow("an icon file cut inside its final checksum")
        << pngOf(Qt::red, small).chopped(2 + 4 + 12) << small << false;
    QTest::newRow("the data of a large image cut before its last row")
        << withImageDataCut(solidPng(square, red), 1024) << square << true;
    QTest::newRow("16 bits a channel, as many pixels as an icon may have") << solidPng(most, red, 16) << most << false;
    QTest::newRow("interlaced, as many pixels as an icon may have") << solidPng(most, red, 8, true) << most << false;
}

void tst_ImageCacheService::onlyABoundedPngIsAnIcon()
{
    QFETCH(QByteArray, body);
    QFETCH(QSize, pixels);
    QFETCH(bool, refused);
    QVERIFY2(body.size() <= ImageCacheService::maxIconBytes, "within the cap on the wire");
    resetPeakResidentMemory();
    const double peakBefore = peakResidentMegabytes();
    const NamedFiles named;
    body = named.filled(body);
    server_->serve("/mirror/app.png", 200, body);
    server_->serve("/repo/app.png", 200, pngOf(Qt::green));

    // Refused, it is a body that is no image, and the next source's icon shows.
    const int side = service_->decodedIconSide();
    const auto fits = [](QSize size, int most) { return size.width() <= most && size.height() <= most; };
    const QSize shown = refused ? QSize(4, 4)
        : fits(pixels, side)    ? pixels
                                : pixels.scaled(side, side, Qt::KeepAspectRatio);
    const std::optional<QImage> fetched = load(appCask("app"));
    QCOMPARE(fetched ? fetched->size() : QSize(), shown);
    QCOMPARE(colorOf(fetched), QColor(refused ? Qt::green : Qt::red));
    // None of the text a PNG may carry is read.
    QCOMPARE(fetched ? fetched->textKeys() : QStringList(), QStringList());
    settle();
    // Nothing larger than makers ship is kept at its full size on the disk either.
    const QImageReader stored(path("app.png"));
    QCOMPARE(stored.size(), !refused && fits(pixels, ImageCacheService::largestWholeIconSide) ? pixels : shown);
    QCOMPARE(stored.textKeys(), QStringList());

    // Such a file on the disk, stored before: shown at the kept size, or
    // counted as no file, and here no source has another.
    writeFile(path("stored.png"), body);
    const std::optional<QImage> read = load(appCask("stored"));
    QCOMPARE(read ? read->size() : QSize(), refused ? QSize() : shown);
    QCOMPARE(colorOf(read), refused ? QColor() : QColor(Qt::red));
    QVERIFY(!named.pipe.wasOpened());
    // Whatever its depth or size, a decode never holds the whole image.
    const double megabytes = peakResidentMegabytes() - peakBefore;
    QVERIFY2(megabytes < 64, qPrintable(QStringLiteral("%1 MB").arg(megabytes)));
}

void tst_ImageCacheService::aQuitDropsTheDecodesNotBegun_data()
{
    onlyABoundedPngIsAnIcon_data();
}

// As the program quits right after an icon's body has come, its decode still
// waiting for a thread: it never begins, and its load ends as cancelled,
// asking no other source and marking no miss.
void tst_ImageCacheService::aQuitDropsTheDecodesNotBegun()
{
    QFETCH(QByteArray, body);
    server_->serve("/mirror/app.png", 200, body);
    server_->serve("/repo/app.png", 200, pngOf(Qt::green));
    QSignalSpy arrived(session_.get(), &QNetworkAccessManager::finished);
    std::optional<QCoro::Task<std::optional<QImage>>> loading;
    {
        // Every decode thread busy: the body's decode waits in the queue.
        const PoolHold held(service_->decodePool());
        loading = service_->loadImage(appCask("app"));
        QVERIFY(arrived.wait());
        // Meanwhile the work that Qt's drawing shares over the global pool runs.
        const auto drawn = std::make_shared<QSemaphore>();
        QThreadPool::globalInstance()->start([drawn] { drawn->release(); });
        QVERIFY(drawn->tryAcquire(1, 10'000));
        quitEventLoop();
    }
    QVERIFY(QCoro::waitFor(*loading) == std::nullopt);
    settle();
    QCOMPARE(server_->requests, QStringList{"/mirror/app.png"});
    QCOMPARE(filesBelow(folder_), QStringList{".generated-purge-done"});
}

void tst_ImageCacheService::quittingAmidDecodesEndsAtOnce_data()
{
    onlyABoundedPngIsAnIcon_data();
}

// A window of such icons, read from the disk, as the program quits: the
// decodes under way end within what their headers declare, and those still
// queued never begin.
void tst_ImageCacheService::quittingAmidDecodesEndsAtOnce()
{
    QFETCH(QByteArray, body);
    const auto token = [](int i) { return QStringLiteral("icon-%1").arg(i); };
    const int icons = service_->decodePool().maxThreadCount() + 1;
    for (int i = 0; i < icons; ++i)
        writeFile(path(token(i) + ".png"), body);
    std::vector<QCoro::Task<std::optional<QImage>>> loads;
    for (int i = 0; i < icons; ++i)
        loads.push_back(service_->loadImage(appCask(token(i))));
    // Each load reads the generation, then its file, each answered before
    // the next settle returns: every decode has begun or waits by then.
    settle();
    settle();

    // Unbounded, a decode of such data took tens of seconds.
    quitAtOnce(loads);
}

void tst_ImageCacheService::slowIconsOfCasksScrolledPastStayBounded_data()
{
    QTest::addColumn<bool>("fromDisk");
    QTest::newRow("from the network") << false;
    QTest::newRow("from the disk") << true;
}

// A user scrolls through a page of casks whose icons each hold 5 MiB and
// take a while to decode: the loads of the casks scrolled past are dropped,
// the bodies that wait for a decode stay few, the icons on screen come, and
// a quit amid such loads is immediate.
void tst_ImageCacheService::slowIconsOfCasksScrolledPastStayBounded()
{
    QFETCH(bool, fromDisk);
    // As large and deep as an icon may be, padded to just under the cap.
    const QByteArray icon = solidPng(QSize(4096, 4096), qRgb(255, 0, 0), 16);
    const QByteArray body = withPaddedImageData(icon, int(ImageCacheService::maxIconBytes - icon.size()) - 1024);
    QVERIFY(body.size() < ImageCacheService::maxIconBytes);
    const auto token = [](int i) { return QStringLiteral("icon-%1").arg(i); };
    const int perScreen = 12;
    const int scrolled = 25 * perScreen;
    const int casks = scrolled + 100;
    if (fromDisk) {
        // One file under every name, as hard links: the disk holds it once.
        writeFile(path(token(0) + ".png"), body);
        for (int i = 1; i < casks; ++i)
            QCOMPARE(::link(QFile::encodeName(path(token(0) + ".png")).constData(),
                            QFile::encodeName(path(token(i) + ".png")).constData()),
                     0);
    } else {
        for (int i = 0; i < casks; ++i)
            server_->serve(QStringLiteral("/mirror/%1.png").arg(token(i)), 200, body);
    }
    const int side = service_->decodedIconSide();
    resetPeakResidentMemory();
    const double before = residentMegabytes();

    // A screen at a time, each shown for a moment as the wheel goes on.
    std::vector<QCoro::Task<std::optional<QImage>>> loads;
    CancellationToken shown;
    for (int first = 0; first < scrolled; first += perScreen) {
        shown.cancel();
        shown = CancellationToken();
        for (int i = first; i < first + perScreen; ++i)
            loads.push_back(service_->loadImage(appCask(token(i)), shown));
        QTest::qWait(30);
    }
    // The casks on screen at the end get their icons; every other load has answered by then.
    for (int i = scrolled - perScreen; i < scrolled; ++i) {
        const std::optional<QImage> image = QCoro::waitFor(loads[i]);
        QCOMPARE(image ? image->size() : QSize(), QSize(side, side));
        QCOMPARE(colorOf(image), QColor(Qt::red));
    }
    QTRY_VERIFY(std::all_of(loads.cbegin(), loads.cend(), [](const auto& load) { return load.isReady(); }));
    // Unbounded, the bodies waiting for a decode came to gigabytes.
    const double grown = peakResidentMegabytes() - before;
    QVERIFY2(grown < 120, qPrintable(QStringLiteral("%1 MB").arg(grown)));
    // Those scrolled past while their turn had not come asked for nothing.
    if (!fromDisk)
        QVERIFY2(server_->requests.size() < scrolled * 3 / 4, qPrintable(QString::number(server_->requests.size())));

    // A page of them asked for at once, and a quit as soon as a decode is under way.
    loads.clear();
    for (int i = scrolled; i < casks; ++i)
        loads.push_back(service_->loadImage(appCask(token(i))));
    QTRY_VERIFY(service_->decodePool().activeThreadCount() > 0);
    quitAtOnce(loads);
    const double peak = peakResidentMegabytes() - before;
    QVERIFY2(peak < 120, qPrintable(QStringLiteral("%1 MB at the quit").arg(peak)));
}

void tst_ImageCacheService::keptSideFollowsThePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("side");
    QTest::newRow("ordinary screen") << qreal(1) << 64;
    QTest::newRow("one and a half") << qreal(1.5) << 96;
    QTest::newRow("double density") << qreal(2) << 128;
    QTest::newRow("below one") << qreal(0.5) << 64;
}

void tst_ImageCacheService::keptSideFollowsThePixelRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(int, side);
    QCOMPARE(ImageCacheService::decodedIconSideFor(ratio), side);
}

void tst_ImageCacheService::keptSideCanChange()
{
    // The service starts with the side of this application's densest screen.
    QCOMPARE(service_->decodedIconSide(), ImageCacheService::decodedIconSideFor(qGuiApp->devicePixelRatio()));

    writeFile(path("app.png"), pngOf(Qt::red, 256));
    service_->setDecodedIconSide(32);
    QCOMPARE(service_->memoryByteLimit(), ImageCacheService::iconsInMemory * 32 * 32 * 4);
    const std::optional<QImage> small = load(appCask("app"));
    QCOMPARE(small ? small->size() : QSize(), QSize(32, 32));

    // An icon already in memory at the old side is decoded again at the new one.
    service_->setDecodedIconSide(128);
    const std::optional<QImage> large = load(appCask("app"));
    QCOMPARE(large ? large->size() : QSize(), QSize(128, 128));
    QCOMPARE(colorOf(large), QColor(Qt::red));
}

void tst_ImageCacheService::memoryKeepsTheRecentlyUsedIcons()
{
    // Icons of the kept size, one more than memory holds.
    const int side = service_->decodedIconSide();
    const qint64 fitting = service_->memoryByteLimit() / (qint64(side) * side * 4);
    QCOMPARE(fitting, ImageCacheService::iconsInMemory);
    const QByteArray png = pngOf(Qt::blue, side);
    const auto token = [](qint64 i) { return QStringLiteral("icon-%1").arg(i); };
    for (qint64 i = 0; i <= fitting; ++i)
        writeFile(path(token(i) + ".png"), png);
    // The first is used again before the last comes in, so the second is the oldest.
    QVERIFY(load(appCask(token(0))));
    for (qint64 i = 1; i < fitting; ++i)
        QVERIFY(load(appCask(token(i))));
    QVERIFY(load(appCask(token(0))));
    QVERIFY(load(appCask(token(fitting))));

    for (qint64 i = 0; i <= fitting; ++i)
        QVERIFY(QFile::remove(path(token(i) + ".png")));
    setKnown(Known::notInSet);
    QVERIFY(load(appCask(token(0))));
    QVERIFY(load(appCask(token(fitting))));
    QVERIFY(!load(appCask(token(1))));
}

void tst_ImageCacheService::purgeRunsAtCreation()
{
    service_.reset();
    disk_ = std::make_unique<IconDiskCache>(root_->filePath("fresh/icons"));
    for (const char* name : {"old.png", "old.fallback", "own.png"})
        writeFile(root_->filePath(QStringLiteral("fresh/icons/") + name));
    newService();
    QCOMPARE(filesBelow(root_->filePath("fresh/icons")), (QStringList{".generated-purge-done", "own.png"}));
}

void tst_ImageCacheService::diskFailuresAreReported()
{
    ScopedStandardDefaults defaults;
    ReportCollector collector;
    UserDefaults::standard().setValue(crashReportEndpointKey(), collector.endpoint().toString());
    refreshCrashReporting();

    // The folder's parent is a plain file, so the folder can never be made.
    service_.reset();
    writeFile(root_->filePath("blocked"));
    disk_ = std::make_unique<IconDiskCache>(root_->filePath("blocked/icons"));
    newService();
    QTRY_COMPARE(collector.documents().size(), 1);
    QCoro::waitFor(service_->clearAll());
    QTRY_COMPARE(collector.documents().size(), 2);
    for (const CrashEvent& event : CrashReportingClient::shared().sentEvents())
        QCOMPARE(event.exceptions.constFirst().type, QStringLiteral("CocoaError"));

    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), false);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), false);
    refreshCrashReporting();
}

void tst_ImageCacheService::hostileTokensGetNoIcon_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("parent path") << "../x";
    QTest::newRow("sub path") << "a/b";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("upper case") << "Foo";
}

void tst_ImageCacheService::hostileTokensGetNoIcon()
{
    QFETCH(QString, token);
    // Every address would answer with an image if it were asked.
    for (const QString& path : QStringList{"/mirror/" + token + ".png", "/repo/" + token + ".png", "/x.png",
                                "/archive/cask-" + token + "/AppIcon.png", "/archive/x/AppIcon.png"})
        server_->serve(QUrl(server_->base("") + path.mid(1)).path(), 200, pngOf(Qt::red));
    const QStringList before = filesBelow(root_->path());

    QVERIFY(load(appCask(token)) == std::nullopt);
    QVERIFY(load(toolCask(token)) == std::nullopt);
    QVERIFY(service_->iconURLCandidates(token).isEmpty());
    settle();
    QCOMPARE(server_->requests, QStringList{});
    QCOMPARE(filesBelow(root_->path()), before);
}

void tst_ImageCacheService::failedTransfersMarkNothing_data()
{
    // What the mirror does; the other two sources give no answer, so only
    // the mirror's outcome could write a miss marker.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("dropped");
    const QByteArray png = pngOf(Qt::red);
    const QByteArray headers = StallingServer::okHeaders(png.size(), "image/png");
    QTest::newRow("no answer within the time limit") << QByteArray() << false;
    QTest::newRow("body stalls after the status line") << headers + png.left(png.size() / 2) << false;
    QTest::newRow("connection dropped after the status line") << headers + png.left(png.size() / 2) << true;
    // A valid image followed by padding would decode if it were read whole.
    QByteArray oversized = png + QByteArray(ImageCacheService::maxIconBytes, '\0');
    QTest::newRow("body beyond the size limit")
        << StallingServer::okHeaders(oversized.size(), "image/png") + oversized << true;
}

void tst_ImageCacheService::failedTransfersMarkNothing()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, dropped);
    StallingServer mirror(sent, dropped ? StallingServer::After::close : StallingServer::After::stall);
    const QString gone = unreachableBase();
    sources_ = {mirror.url("/mirror/").toString(), gone, gone + "cask-"};
    setKnown(Known::inSet);
    service_->setTransferTimeout(std::chrono::milliseconds(200));

    QVERIFY(load(appCask("app")) == std::nullopt);
    QCOMPARE(mirror.connections(), 1);
    settle();
    QCOMPARE(filesBelow(folder_), QStringList{".generated-purge-done"});
}

void tst_ImageCacheService::unsetSourcesAskNobody()
{
    const ScopedStandardDefaults defaults;
    service_.reset();
    service_ = std::make_unique<ImageCacheService>(session_.get(), disk_.get());
    settle();
    QSignalSpy requests(session_.get(), &QNetworkAccessManager::finished);

    QVERIFY(load(appCask("app")) == std::nullopt);
    QVERIFY(load(toolCask("tool")) == std::nullopt);
    QVERIFY(service_->iconURLCandidates("app").isEmpty());
    settle();
    QCOMPARE(requests.size(), 0);
    QCOMPARE(filesBelow(folder_), QStringList{".generated-purge-done"});

    // A deployment that hosts the icons names them in the settings.
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    UserDefaults::standard().setValue(RemoteSources::iconMirrorBaseURLKey, server_->base("mirror/"));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
}

void tst_ImageCacheService::goneDiskCacheFailsCleanly()
{
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    disk_.reset();
    // Memory still answers; anything that needs the disk gives none.
    QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::red));
    QVERIFY(load(appCask("other")) == std::nullopt);
    QCoro::waitFor(service_->clearAll());
    QVERIFY(load(appCask("app")) == std::nullopt);
}

void tst_ImageCacheService::workUnderWayEndsWithTheService_data()
{
    QTest::addColumn<Underway>("underway");
    QTest::newRow("a load waiting for the disk") << Underway::diskRead;
    QTest::newRow("a load waiting for the network") << Underway::networkLoad;
    QTest::newRow("a load waiting for another load of its token") << Underway::sharedLoad;
    QTest::newRow("an upgrade waiting for the network") << Underway::upgrade;
    QTest::newRow("a clear waiting for the disk") << Underway::clear;
}

void tst_ImageCacheService::workUnderWayEndsWithTheService()
{
    QFETCH(Underway, underway);
    server_->serve("/mirror/app.png", 200, pngOf(Qt::red));
    server_->hold("/mirror/app.png");
    std::vector<QCoro::Task<std::optional<QImage>>> loads;
    std::optional<QCoro::Task<>> clearing;
    switch (underway) {
    case Underway::diskRead:
        loads.push_back(service_->loadImage(appCask("app")));
        break;
    case Underway::networkLoad:
    case Underway::sharedLoad:
        loads.push_back(service_->loadImage(appCask("app")));
        QTRY_COMPARE(server_->requests.size(), 1);
        if (underway == Underway::sharedLoad) {
            loads.push_back(service_->loadImage(appCask("app")));
            for (int step = 0; step < 4; ++step)
                settle();
        }
        break;
    case Underway::upgrade:
        writeFile(path("app.png"), pngOf(Qt::blue));
        writeFile(path("app.fallback"));
        setModificationDate(path("app.fallback"), clock_.now().addDays(-2));
        QCOMPARE(colorOf(load(appCask("app"))), QColor(Qt::blue));
        QTRY_COMPARE(server_->requests.size(), 1);
        break;
    case Underway::clear:
        clearing = service_->clearAll();
        break;
    }

    // As at quit: no event is handled from here on, so whatever still
    // waits would wait forever, its coroutine's frame never freed.
    service_.reset();
    for (const QCoro::Task<std::optional<QImage>>& loading : loads)
        QVERIFY(loading.isReady());
    QVERIFY(!clearing || clearing->isReady());
    for (QCoro::Task<std::optional<QImage>>& loading : loads)
        QVERIFY(QCoro::waitFor(loading) == std::nullopt);
    // The request under way was given up.
    QTRY_COMPARE(server_->heldConnections(), 0);
}

void tst_ImageCacheService::imageFormatsWarmUpDecodesAndEncodes()
{
    // Qt's own messages go to the test log.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    ImageFormatWarmUp done;
    QCOMPARE(standardErrorDuring([&done] { done = warmUpImageFormats(); }), QByteArray());

    // One transparent pixel.
    QCOMPARE(done.decoded.size(), QSize(1, 1));
    QCOMPARE(done.decoded.pixel(0, 0), qRgba(0, 0, 0, 0));
    QVERIFY(done.encoded);
    const QImage reread = QImage::fromData(*done.encoded, "PNG");
    QCOMPARE(reread.size(), QSize(1, 1));
    QCOMPARE(qAlpha(reread.pixel(0, 0)), 0);
}

QTEST_MAIN(tst_ImageCacheService)
#include "tst_ImageCacheService.moc"
