// The application as a user starts it: the built program on a fresh home
// folder in a real X server, its catalogue from a server on this machine,
// driven by keys through the X server. What it shows is read through its
// read-only probe (texts and a picture of a window).

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "ProgramUnderTest.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarnova::test;

namespace {

// How many different colours the picture holds, sampled on a grid.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class tst_ApplicationStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void opensItsMainWindow();
    void showsTheServedCatalogue();
    void showsTheErrorViewWithoutAServer();
    void keysOpenSettingsAndQuit();
    void closingTheMainWindowQuits();

private:
    // Starts the program with the catalogue at `apiBaseURL` and waits for
    // its main window; the window's identifier, or what went wrong.
    QString startWithCatalogueAt(ProgramUnderTest& program, const QString& apiBaseURL, QString& windowId);

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<Xdotool> xdotool_;
    std::unique_ptr<LoopbackHttpServer> api_;
    std::unique_ptr<QTemporaryDir> root_;
};

void tst_ApplicationStart::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(TARNOVA_EXECUTABLE)).isExecutable(), TARNOVA_EXECUTABLE);
    // Large enough for the main window at its first size.
    server_ = std::make_unique<XvfbServer>(1600, 1000);
    QVERIFY2(server_->error().isEmpty(), qPrintable(server_->error()));
    xdotool_ = std::make_unique<Xdotool>(server_->display());
    QVERIFY2(xdotool_->error().isEmpty(), qPrintable(xdotool_->error()));

    api_ = std::make_unique<LoopbackHttpServer>();
    QVERIFY(api_->isListening());
    api_->setRoute(QStringLiteral("/api/cask.json"), {200, readFixture(QStringLiteral("catalog_model/cask.json")), {}});
    api_->setRoute(QStringLiteral("/api/analytics/cask-install/365d.json"),
                   {200, readFixture(QStringLiteral("catalog_model/analytics-cask-install-365d.json")), {}});
    // Newer category data than the built-in copy, naming a category of its own.
    api_->setRoute(QStringLiteral("/metadata/categories.json"), {200, readFixture(QStringLiteral("app/categories.json")), {}});
    api_->setRoute(QStringLiteral("/metadata/added_dates.json"),
                   {200, readFixture(QStringLiteral("catalog_model/added_dates.json")), {}});
}

void tst_ApplicationStart::cleanupTestCase()
{
    server_.reset();
}

void tst_ApplicationStart::init()
{
    // A fresh machine for every run.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
}

QString tst_ApplicationStart::startWithCatalogueAt(ProgramUnderTest& program, const QString& apiBaseURL, QString& windowId)
{
    // As the README tells people who mirror the catalogue.
    return program.startWithSettings(
        {
            {QStringLiteral("homebrewAPIBaseURL"), apiBaseURL},
            {QStringLiteral("metadataReleaseAssetBaseURL"), apiBaseURL + QStringLiteral("/metadata/")},
        },
        *xdotool_, windowId);
}

void tst_ApplicationStart::opensItsMainWindow()
{
    ProgramUnderTest program(QStringLiteral(TARNOVA_EXECUTABLE), server_->display(), root_->path());
    QString window;
    const QString started = startWithCatalogueAt(program, api_->baseUrl().toString(), window);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    const QJsonObject main = program.windows().value(QStringLiteral("main"));
    QCOMPARE(main.value(QStringLiteral("title")).toString(), QStringLiteral("Tarnova"));
    QVERIFY(main.value(QStringLiteral("visible")).toBool());
    QCOMPARE(main.value(QStringLiteral("width")).toInt(), 1360);
    QCOMPARE(main.value(QStringLiteral("height")).toInt(), 880);
    QTRY_VERIFY(program.texts(QStringLiteral("main")).contains(QStringLiteral("Help")));

    const QImage picture = program.picture(QStringLiteral("main"));
    QCOMPARE(picture.size(), QSize(1360, 880));
    QVERIFY(colourCount(picture) > 20);
}

void tst_ApplicationStart::showsTheServedCatalogue()
{
    ProgramUnderTest program(QStringLiteral(TARNOVA_EXECUTABLE), server_->display(), root_->path());
    QString window;
    const QString started = startWithCatalogueAt(program, api_->baseUrl().toString(), window);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // A cask of the served catalogue and the category the served metadata names.
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Mozilla Firefox")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Loopback Picks")), 20000);
    QVERIFY(!program.texts(QStringLiteral("main")).contains(QStringLiteral("Connection refused")));
    QVERIFY(api_->requestCount(QStringLiteral("/api/cask.json")) > 0);
}

void tst_ApplicationStart::showsTheErrorViewWithoutAServer()
{
    // An address on this machine where nothing listens any more.
    QUrl nowhere;
    {
        LoopbackHttpServer closed;
        nowhere = closed.baseUrl();
    }
    ProgramUnderTest program(QStringLiteral(TARNOVA_EXECUTABLE), server_->display(), root_->path());
    QString window;
    const QString started = startWithCatalogueAt(program, nowhere.toString(), window);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // The error view: why, and the capsule that tries again (it reads "Update").
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Connection refused")), 20000);
    const QStringList texts = program.texts(QStringLiteral("main"));
    QVERIFY(texts.contains(QStringLiteral("Update")));
    QVERIFY(!texts.contains(QStringLiteral("Mozilla Firefox")));
}

void tst_ApplicationStart::keysOpenSettingsAndQuit()
{
    ProgramUnderTest program(QStringLiteral(TARNOVA_EXECUTABLE), server_->display(), root_->path());
    QString window;
    const QString started = startWithCatalogueAt(program, api_->baseUrl().toString(), window);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+comma")}));
    QVERIFY(xdotool_->waitForWindow(QStringLiteral("^Tarnova Settings$"), program.process()));
    QVERIFY(program.windows().value(QStringLiteral("settings")).value(QStringLiteral("visible")).toBool());

    // Ctrl+Q in the settings window quits as well as in the main window.
    QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    QCOMPARE(program.finish(), 0);
}

void tst_ApplicationStart::closingTheMainWindowQuits()
{
    ProgramUnderTest program(QStringLiteral(TARNOVA_EXECUTABLE), server_->display(), root_->path());
    QString window;
    const QString started = startWithCatalogueAt(program, api_->baseUrl().toString(), window);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY(requestWindowClose(server_->display(), window.toUInt()));
    QCOMPARE(program.finish(), 0);
}

QTEST_GUILESS_MAIN(tst_ApplicationStart)
#include "tst_ApplicationStart.moc"
