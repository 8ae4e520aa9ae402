// The application as a user starts it: the built program on a fresh home
// folder in a real X server, its catalogue from a server on this machine,
// driven by keys through the X server. What it shows is read through its
// read-only probe (texts and a picture of a window).

#include "HeldFileLock.h"
#include "ProgramHarness.h"
#include "ProgramUnderTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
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

// Presses Tab (or what `key` names) and waits for the keyboard focus to
// move; what holds it then, as the probe tells it: object name, place,
// type, accessible name and role. Empty when it did not move.
QJsonObject moveFocus(ProgramUnderTest& program, const Xdotool& xdotool, const QString& key = QStringLiteral("Tab"))
{
    const QJsonObject before = program.ask(QStringLiteral("focus main"));
    if (!xdotool.run({QStringLiteral("key"), key}))
        return {};
    QJsonObject after;
    QDeadlineTimer deadline(10000);
    while ((after = program.ask(QStringLiteral("focus main"))) == before && !deadline.hasExpired())
        QTest::qWait(20);
    return after == before ? QJsonObject() : after;
}

QString nameOf(const QJsonObject& stop)
{
    return stop.value(QStringLiteral("objectName")).toString();
}

QString accessibleName(const QJsonObject& stop)
{
    return stop.value(QStringLiteral("accessibleName")).toString();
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
    void aSecondStartBringsTheFirstForward();
    void aSecondStartFindsAFirstWithALongSocketPath();
    void aWaitingSecondStartEndsOnASignal_data();
    void aWaitingSecondStartEndsOnASignal();
    void theProbeLeavesAFileAtItsPathAlone();
    void drawsTheSortMenusPanel();
    void tabWalksTheMainWindowInReadingOrder();

private:
    std::unique_ptr<ProgramHarness> harness_;
    const Xdotool* xdotool_ = nullptr;
    std::unique_ptr<QTemporaryDir> root_;
};

void tst_ApplicationStart::initTestCase()
{
    harness_ = std::make_unique<ProgramHarness>(QStringLiteral(TARNOVA_EXECUTABLE));
    QVERIFY2(harness_->error().isEmpty(), qPrintable(harness_->error()));
    xdotool_ = &harness_->xdotool();
}

void tst_ApplicationStart::cleanupTestCase()
{
    harness_.reset();
}

void tst_ApplicationStart::init()
{
    // A fresh machine for every run.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
}

void tst_ApplicationStart::opensItsMainWindow()
{
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    const QJsonObject main = program.windows().value(QStringLiteral("main"));
    QCOMPARE(main.value(QStringLiteral("title")).toString(), QStringLiteral("Tarnova"));
    QVERIFY(main.value(QStringLiteral("visible")).toBool());
    QCOMPARE(main.value(QStringLiteral("width")).toInt(), 1360);
    QCOMPARE(main.value(QStringLiteral("height")).toInt(), 880);
    // The menu bar, its Help title marking Alt+H.
    QTRY_VERIFY(program.texts(QStringLiteral("main")).contains(QStringLiteral("&Help")));

    const QImage picture = program.picture(QStringLiteral("main"));
    QCOMPARE(picture.size(), QSize(1360, 880));
    QVERIFY(colourCount(picture) > 20);
}

void tst_ApplicationStart::showsTheServedCatalogue()
{
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // A cask of the served catalogue and the category the served metadata names.
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Mozilla Firefox")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Loopback Picks")), 20000);
    QVERIFY(!program.texts(QStringLiteral("main")).contains(QStringLiteral("Connection refused")));
    QVERIFY(harness_->catalogue().requestCount(QStringLiteral("/api/cask.json")) > 0);
}

void tst_ApplicationStart::showsTheErrorViewWithoutAServer()
{
    // An address on this machine where nothing listens any more.
    QUrl nowhere;
    {
        LoopbackHttpServer closed;
        nowhere = closed.baseUrl();
    }
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings(nowhere.toString()));
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // The error view: why in plain words, the error's own words under them, and a button that tries again.
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Connection refused")), 20000);
    const QStringList texts = program.texts(QStringLiteral("main"));
    QVERIFY2(texts.contains(QStringLiteral("Tarnova couldn't reach the cask catalogue. Check that this computer is "
                                           "connected to the network, then try again.")),
             qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("Try Again")));
    QVERIFY(!texts.contains(QStringLiteral("Mozilla Firefox")));
}

void tst_ApplicationStart::keysOpenSettingsAndQuit()
{
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings());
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
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY(requestWindowClose(harness_->display(), program.mainWindow().toUInt()));
    QCOMPARE(program.finish(), 0);
}

void tst_ApplicationStart::aSecondStartBringsTheFirstForward()
{
    ProgramUnderTest first(*harness_, root_->path());
    const QString started = first.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // Another window in front, so that coming forward shows.
    QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+comma")}));
    QTRY_VERIFY_WITH_TIMEOUT(first.windows().value(QStringLiteral("settings")).value(QStringLiteral("active")).toBool(), 30000);
    QVERIFY(!first.windows().value(QStringLiteral("main")).value(QStringLiteral("active")).toBool());

    // The settings commands still run beside it.
    QCOMPARE(first.runToEnd({QStringLiteral("--set-default"), QStringLiteral("viewMode"), QStringLiteral("grid")}), 0);

    // The same home and session: the second start hands over and ends.
    ProgramUnderTest second(*harness_, root_->path());
    second.start();
    QCOMPARE(second.finish(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(first.windows().value(QStringLiteral("main")).value(QStringLiteral("active")).toBool(), 30000);
    QCOMPARE(first.process().state(), QProcess::Running);

    // Once the first has ended (here without a chance to clean up), a start is a first start again.
    first.process().kill();
    QCOMPARE(first.finish(ProgramUnderTest::endedAbnormally), ProgramUnderTest::endedAbnormally);
    // The probe's socket stayed behind too, and the probe rightly keeps off a path that is taken.
    QVERIFY(QFile::remove(root_->filePath(QStringLiteral("probe"))));
    ProgramUnderTest next(*harness_, root_->path());
    next.start();
    QVERIFY(xdotool_->waitForWindow(QStringLiteral("^Tarnova$"), next.process()));
    QTRY_VERIFY_WITH_TIMEOUT(next.windows().value(QStringLiteral("main")).value(QStringLiteral("visible")).toBool(), 30000);
}

void tst_ApplicationStart::aSecondStartFindsAFirstWithALongSocketPath()
{
    // No runtime folder, and a home folder so deep that the socket's path
    // under its caches is longer than a socket address holds.
    const QString deep = root_->filePath(QString(100, u'd'));
    const auto prepare = [&](ProgramUnderTest& program) {
        program.environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        program.environment().insert(QStringLiteral("TARNOVA_UI_PROBE"), root_->filePath(QStringLiteral("probe")));
    };
    ProgramUnderTest first(*harness_, deep);
    prepare(first);
    QVERIFY(QFile::encodeName(first.home() + QStringLiteral("/.cache/Tarnova/tarnova.socket")).size() > 108);
    const QString started = first.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    ProgramUnderTest second(*harness_, deep);
    prepare(second);
    second.start();
    QCOMPARE(second.finish(), 0);

    QVERIFY(xdotool_->focus(first.mainWindow()) && xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    QCOMPARE(first.finish(), 0);
    const QByteArray said = first.process().readAllStandardError();
    QVERIFY2(!said.contains("will not find"), said.constData());
}

void tst_ApplicationStart::aWaitingSecondStartEndsOnASignal_data()
{
    QTest::addColumn<int>("signalNumber");
    // Ctrl+C at the terminal, and the system asking it to end.
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void tst_ApplicationStart::aWaitingSecondStartEndsOnASignal()
{
    QFETCH(int, signalNumber);
    ProgramUnderTest program(*harness_, root_->path());
    // The running copy, played by the test, takes the request and never answers.
    HeldFileLock lock(program.runtime() + QStringLiteral("/tarnova.lock"));
    QVERIFY(lock.tryLock());
    QLocalServer runningCopy;
    QVERIFY(runningCopy.listen(program.runtime() + QStringLiteral("/tarnova.socket")));
    program.start();
    QVERIFY(runningCopy.waitForNewConnection(30000));
    QLocalSocket* connection = runningCopy.nextPendingConnection();
    while (!connection->canReadLine())
        QVERIFY(connection->waitForReadyRead(30000));

    // It waits for the answer now; the signal ends it, long before its wait would.
    QCOMPARE(::kill(pid_t(program.process().processId()), signalNumber), 0);
    QVERIFY(program.process().waitForFinished(30000));
    QCOMPARE(program.process().exitStatus(), QProcess::CrashExit);
}

void tst_ApplicationStart::theProbeLeavesAFileAtItsPathAlone()
{
    ProgramUnderTest program(*harness_, root_->path());
    const QString path = root_->filePath(QStringLiteral("notes.txt"));
    const QByteArray notes("a file of the user's, not a socket\n");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(notes), notes.size());
    }
    program.environment().insert(QStringLiteral("TARNOVA_UI_PROBE"), path);
    const QString started = program.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    QCOMPARE(program.finish(), 0);

    QVERIFY(program.process().readAllStandardError().contains(path.toUtf8()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), notes);
}

void tst_ApplicationStart::drawsTheSortMenusPanel()
{
    // The program draws with Qt's default renderer here, not in software as
    // the view tests do: its popups must show their panels all the same.
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString main = QStringLiteral("main");
    const QString topCharts = program.click(main, QStringLiteral("sidebarRow_discover.Top Charts"));
    QVERIFY2(topCharts.isEmpty(), qPrintable(topCharts));
    QTRY_VERIFY_WITH_TIMEOUT(!program.locate(main, QStringLiteral("sortMenu")).isEmpty(), 20000);
    const QImage closed = program.picture(main);

    const QString sortMenu = program.click(main, QStringLiteral("sortMenu"));
    QVERIFY2(sortMenu.isEmpty(), qPrintable(sortMenu));
    QRectF lastRow;
    QTRY_VERIFY_WITH_TIMEOUT(!(lastRow = program.locate(main, QStringLiteral("menuRow2"))).isEmpty(), 20000);
    // Just under the last row lies the panel's padding, and nothing else of the menu.
    const QPoint underRows = QPointF(lastRow.center().x(), lastRow.bottom() + 4).toPoint();
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    QTRY_VERIFY_WITH_TIMEOUT(distance(program.picture(main).pixel(underRows), closed.pixel(underRows)) > 6, 10000);
}

void tst_ApplicationStart::tabWalksTheMainWindowInReadingOrder()
{
    ProgramUnderTest program(*harness_, root_->path());
    const QString started = program.startWithSettings(harness_->catalogueSettings());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString main = QStringLiteral("main");
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(main).contains(QStringLiteral("Mozilla Firefox")), 20000);
    // The landing's sections and their cards are made after its first frame.
    QTRY_VERIFY_WITH_TIMEOUT(!program.locate(main, QStringLiteral("viewAll")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!program.locate(main, QStringLiteral("infoButton")).isEmpty(), 20000);

    // From the start to the search field, then a few stops into the page.
    QList<QJsonObject> stops;
    qsizetype search = -1;
    while (stops.size() < 80 && (search < 0 || stops.size() < search + 8)) {
        const QJsonObject stop = moveFocus(program, *xdotool_);
        QVERIFY2(!stop.isEmpty(), qPrintable(QStringLiteral("Tab did not move on from stop %1").arg(stops.size())));
        QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(nameOf(stop) + QStringLiteral(" has no accessible name")));
        if (nameOf(stop) == u"searchInput" && search < 0)
            search = stops.size();
        stops.append(stop);
    }
    QVERIFY2(search > 2, "Tab never reached the search field");
    // Reading order: the sidebar, then Grid and List, then the search field, then the page.
    QCOMPARE(nameOf(stops.at(search - 2)), QStringLiteral("viewMode_grid"));
    QCOMPARE(nameOf(stops.at(search - 1)), QStringLiteral("viewMode_list"));
    QCOMPARE(accessibleName(stops.at(search)), QStringLiteral("Search apps…"));
    QVERIFY(nameOf(stops.first()).startsWith(QStringLiteral("sidebarRow_")));
    for (qsizetype stop = search - 2; stop < stops.size(); ++stop)
        QVERIFY(!nameOf(stops.at(stop)).startsWith(QStringLiteral("sidebarRow_")));
    // No control of a card is named by its action alone.
    const QStringList bare{"Install", "Info", "Open", "Update", "Adopt", "Uninstall", "More actions", "View All"};
    for (qsizetype stop = search + 1; stop < stops.size(); ++stop)
        QVERIFY2(!bare.contains(accessibleName(stops.at(stop))), qPrintable(accessibleName(stops.at(stop))));

    // Ctrl+F reaches the field from anywhere; the first result's controls name their cask.
    QCOMPARE(nameOf(moveFocus(program, *xdotool_, QStringLiteral("ctrl+f"))), QStringLiteral("searchInput"));
    QVERIFY(xdotool_->run({QStringLiteral("type"), QStringLiteral("Mozilla Firefox")}));
    QVERIFY(xdotool_->run({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(main).contains(QStringLiteral("Results for “Mozilla Firefox”")), 20000);
    // The header follows the field at once; the landing gives way to the results only after the debounce.
    QTRY_VERIFY_WITH_TIMEOUT(program.locate(main, QStringLiteral("viewAll")).isEmpty(), 20000);
    QCOMPARE(nameOf(moveFocus(program, *xdotool_, QStringLiteral("ctrl+f"))), QStringLiteral("searchInput"));
    QStringList names;
    for (int stop = 0; stop < 4; ++stop)
        names.append(accessibleName(moveFocus(program, *xdotool_)));
    QVERIFY2(names.contains(QStringLiteral("Info about Mozilla Firefox")), qPrintable(names.join(u'|')));
    QVERIFY2(names.contains(QStringLiteral("Install Mozilla Firefox")), qPrintable(names.join(u'|')));
}

QTEST_GUILESS_MAIN(tst_ApplicationStart)
#include "tst_ApplicationStart.moc"
