// Quitting the built program the ways a user or the system does, in a real
// X server: the window's close button, Ctrl+Q, and the signals a logout
// (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C there (SIGINT) send.
// With nothing running it ends at once. With an install under way it asks
// first, naming the install (and saying when it has ended, or, asked by a
// signal, quitting then), and the install goes on to its end whether the
// program stays or not; a copy started meanwhile runs `brew` only after it.
// A quit a signal asked for starts nothing new meanwhile: no install that
// waits for its turn, no dry run of the maintenance page. `brew` is a script
// in a Homebrew prefix of its own, chosen through the stored setting, that
// installs once the test lets it.

#include "ChildProcesses.h"
#include "FifoGate.h"
#include "FileTree.h"
#include "ProgramHarness.h"
#include "ProgramUnderTest.h"
#include "ResidentMemory.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace tarnova::test;
using namespace std::chrono_literals;

namespace {

enum class Way { closeButton, controlQ, terminate, hangUp, interrupt };

// The one cask the catalogue offers, and the other it offers where a test
// installs two.
const QString token = QStringLiteral("iterm2");
const QString otherToken = QStringLiteral("firefox");

// What waits for the turn behind an install as a signal asks to quit.
enum class Waiting { install, dryRuns };

// Stands in for brew: answers the version probe and installs a cask once
// the gate opens, writing far more than a pipe holds, so that it finishes
// only while somebody reads what it prints. Every other run is noted, as is
// a signal that reaches it, each end, and an install that starts while
// another runs.
const QByteArray fakeBrew = R"sh(#!/bin/sh
prefix=$(cd "$(dirname "$0")/.." && pwd)
if [ "$1" = "--version" ]; then
    echo 'Homebrew 4.4.2'
    exit 0
fi
echo "$*" >> "$prefix/runs"
case "$1 $3" in
"install iterm2"|"install firefox") ;;
*)
    echo "Error: Cask '$3' is unavailable: No Cask with this name exists."
    exit 1
    ;;
esac
for signal in HUP INT TERM PIPE; do
    trap "echo $signal > '$prefix/ended-early'; exit 1" $signal
done
[ -e "$prefix/running" ] && echo overlap >> "$prefix/overlap"
touch "$prefix/running"
echo '==> Downloading https://iterm2.com/downloads/stable/iTerm2-3_3_6.zip'
echo $$ > "$prefix/brew.pid"
read go < "$prefix/gate"
echo 'Already downloaded: /home/user/.cache/Homebrew/downloads/iTerm2-3_3_6.zip'
echo '==> Verifying checksum for Cask iterm2'
i=0
while [ $i -lt 1000 ]; do
    echo "==> Installing Cask iterm2 ($i)"
    i=$((i+1))
done
mkdir -p "$prefix/Caskroom/$3/3.3.6" "$prefix/Caskroom/$3/.metadata/3.3.6/20260101000000.000/Casks"
echo '{}' > "$prefix/Caskroom/$3/.metadata/3.3.6/20260101000000.000/Casks/$3.json"
echo '{"uninstall_artifacts":[{"app":["iTerm.app"]}]}' > "$prefix/Caskroom/$3/.metadata/INSTALL_RECEIPT.json"
echo "==> Moving App 'iTerm.app' to '/Applications/iTerm.app'"
echo 'iterm2 was successfully installed!'
rm -f "$prefix/running"
echo done >> "$prefix/finished"
)sh";

const char* wayName(Way way)
{
    switch (way) {
    case Way::closeButton:
        return "close button";
    case Way::controlQ:
        return "Ctrl+Q";
    case Way::terminate:
        return "SIGTERM";
    case Way::hangUp:
        return "SIGHUP";
    case Way::interrupt:
        return "SIGINT";
    }
    return "";
}

const QList<Way> everyWay{Way::closeButton, Way::controlQ, Way::terminate, Way::hangUp, Way::interrupt};

std::optional<int> signalOf(Way way)
{
    switch (way) {
    case Way::terminate:
        return SIGTERM;
    case Way::hangUp:
        return SIGHUP;
    case Way::interrupt:
        return SIGINT;
    default:
        return std::nullopt;
    }
}

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Waiting)

class tst_ApplicationQuit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void nothingRunningQuitsAtOnce_data();
    void nothingRunningQuitsAtOnce();
    void installUnderWayFinishesEitherWay_data();
    void installUnderWayFinishesEitherWay();
    void theQuestionSaysWhenTheWorkEnds_data();
    void theQuestionSaysWhenTheWorkEnds();
    void aCopyStartedAfterQuittingWaitsForTheRunsLeft();
    void aSignalStartsNothingNew_data();
    void aSignalStartsNothingNew();
    void aCopyStartedAfterQuittingReadsWhatTheRunsLeftChanged();

private:
    // Starts the program on the prefix and waits for its main window; what
    // went wrong, if anything.
    QString start(ProgramUnderTest& program);
    // Asks the program to end the given way.
    bool ask(ProgramUnderTest& program, Way way);
    // Presses the cask's Install button; what went wrong, if anything.
    QString pressInstall(ProgramUnderTest& program);
    // Starts the program and its install, and waits until `brew` runs; what
    // went wrong, if anything.
    QString startInstalling(ProgramUnderTest& program);
    // Ctrl+Q, and Return on the quit question: the install goes on without
    // the program. What went wrong, if anything.
    QString quitLeavingTheInstall(ProgramUnderTest& program);
    QString inPrefix(const QString& name) const { return root_->filePath(QStringLiteral("prefix/") + name); }
    // The command lines `brew` ran with, but for the version probe.
    QStringList runs() const
    {
        return QString::fromUtf8(readFile(inPrefix(QStringLiteral("runs")))).split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<ProgramHarness> harness_;
    const Xdotool* xdotool_ = nullptr;
    std::unique_ptr<QTemporaryDir> root_;
    QString mainWindow_;
};

void tst_ApplicationQuit::initTestCase()
{
    // `brew` runs that outlive the program come to this process, which reaps them.
    adoptOrphanedDescendants();
    harness_ = std::make_unique<ProgramHarness>(QStringLiteral(TARNOVA_EXECUTABLE));
    QVERIFY2(harness_->error().isEmpty(), qPrintable(harness_->error()));
    xdotool_ = &harness_->xdotool();
}

void tst_ApplicationQuit::cleanupTestCase()
{
    harness_.reset();
}

void tst_ApplicationQuit::init()
{
    // A fresh machine for every run, with an empty Caskroom, offered the one cask.
    QCOMPARE(harness_->serveOnly({token}), 1);
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    const QString prefixMade = makeBrewPrefix(root_->filePath(QStringLiteral("prefix")), fakeBrew);
    QVERIFY2(prefixMade.isEmpty(), qPrintable(prefixMade));
}

QString tst_ApplicationQuit::start(ProgramUnderTest& program)
{
    const QString started = program.startWithSettings(
        {{QStringLiteral("homebrewAPIBaseURL"), harness_->catalogue().baseUrl().toString()},
         {QStringLiteral("customBrewPrefix"), root_->filePath(QStringLiteral("prefix"))}});
    mainWindow_ = program.mainWindow();
    return started;
}

bool tst_ApplicationQuit::ask(ProgramUnderTest& program, Way way)
{
    if (const std::optional<int> signal = signalOf(way))
        return ::kill(pid_t(program.process().processId()), *signal) == 0;
    if (way == Way::closeButton)
        return requestWindowClose(harness_->display(), mainWindow_.toUInt());
    return xdotool_->focus(mainWindow_) && xdotool_->run({QStringLiteral("key"), QStringLiteral("ctrl+q")});
}

QString tst_ApplicationQuit::pressInstall(ProgramUnderTest& program)
{
    if (!QTest::qWaitFor([&] { return program.texts(QStringLiteral("main")).contains(QStringLiteral("Install")); },
                         20000))
        return QStringLiteral("no Install button: ") + program.texts(QStringLiteral("main")).join(u'|');
    return program.click(QStringLiteral("main"), QStringLiteral("Install"));
}

QString tst_ApplicationQuit::startInstalling(ProgramUnderTest& program)
{
    if (const QString started = start(program); !started.isEmpty())
        return started;
    if (const QString pressed = pressInstall(program); !pressed.isEmpty())
        return pressed;
    if (!QTest::qWaitFor([this] { return readProcessIdentifier(inPrefix(QStringLiteral("brew.pid"))) > 0; }, 20000))
        return QStringLiteral("brew did not start");
    return QString();
}

QString tst_ApplicationQuit::quitLeavingTheInstall(ProgramUnderTest& program)
{
    const QString window = mainWindow_;
    if (!ask(program, Way::controlQ))
        return QStringLiteral("Ctrl+Q did not reach the program");
    const std::optional<QString> alert = xdotool_->waitForWindow(QStringLiteral("^Tarnova$"), program.process(),
                                                                 Xdotool::commandTimeout, {window});
    if (!alert)
        return QStringLiteral("the quit question did not show");
    if (!xdotool_->focus(*alert) || !xdotool_->run({QStringLiteral("key"), QStringLiteral("Return")}))
        return QStringLiteral("Return did not reach the quit question");
    return QString();
}

void tst_ApplicationQuit::nothingRunningQuitsAtOnce_data()
{
    QTest::addColumn<Way>("way");
    for (const Way way : everyWay)
        QTest::newRow(wayName(way)) << way;
}

void tst_ApplicationQuit::nothingRunningQuitsAtOnce()
{
    QFETCH(Way, way);

    ProgramUnderTest program(*harness_, root_->path());
    const QString started = start(program);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QVERIFY(ask(program, way));
    // No question: the program ends by itself, cleanly.
    QCOMPARE(program.finish(), 0);
}

void tst_ApplicationQuit::installUnderWayFinishesEitherWay_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("quit");

    for (const Way way : everyWay) {
        QTest::addRow("%s, Quit Tarnova", wayName(way)) << way << true;
        QTest::addRow("%s, Keep Running", wayName(way)) << way << false;
    }
}

void tst_ApplicationQuit::installUnderWayFinishesEitherWay()
{
    QFETCH(Way, way);
    QFETCH(bool, quit);

    FifoGate gate(inPrefix(QStringLiteral("gate")), 120s);
    ProgramUnderTest program(*harness_, root_->path());
    ProcessSweeper sweeper;
    sweeper.addFromFile(inPrefix(QStringLiteral("brew.pid")));
    const QString installing = startInstalling(program);
    QVERIFY2(installing.isEmpty(), qPrintable(installing));
    const qint64 brew = readProcessIdentifier(inPrefix(QStringLiteral("brew.pid")));

    QVERIFY(ask(program, way));
    const std::optional<QString> alert = xdotool_->waitForWindow(QStringLiteral("^Tarnova$"), program.process(),
                                                                 Xdotool::commandTimeout, {mainWindow_});
    QVERIFY2(alert, "the quit question did not show");
    // It says what runs.
    const QString said = program.texts(QStringLiteral("quit")).join(u'|');
    QVERIFY2(said.contains(QStringLiteral("Still running:")) && said.contains(QStringLiteral("iTerm2")),
             qPrintable(said));
    // The same signal again while the question is open changes nothing.
    if (const std::optional<int> signal = signalOf(way))
        QCOMPARE(::kill(pid_t(program.process().processId()), *signal), 0);
    QVERIFY(xdotool_->focus(*alert));
    // Return chooses "Quit Tarnova", Escape "Keep Running".
    QVERIFY(xdotool_->run({QStringLiteral("key"), quit ? QStringLiteral("Return") : QStringLiteral("Escape")}));

    if (quit) {
        QCOMPARE(program.finish(), 0);
        QVERIFY(!processIsGone(brew));
    } else {
        // The question is gone and the main window is still there.
        const auto shownWindows = [this] {
            return xdotool_
                ->run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^Tarnova$")})
                .value_or(QByteArray());
        };
        QTRY_COMPARE_WITH_TIMEOUT(shownWindows(), mainWindow_.toLatin1(), 20000);
    }
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inPrefix(QStringLiteral("finished"))), 20000);
    QVERIFY(QFileInfo::exists(inPrefix(QStringLiteral("Caskroom/iterm2/.metadata/INSTALL_RECEIPT.json"))));
    QVERIFY2(!QFileInfo::exists(inPrefix(QStringLiteral("ended-early"))),
             readFile(inPrefix(QStringLiteral("ended-early"))).constData());
    QTRY_VERIFY(processIsGone(brew));
    if (!quit) {
        QCOMPARE(program.process().state(), QProcess::Running);
        QVERIFY(program.windows().value(QStringLiteral("main")).value(QStringLiteral("visible")).toBool());
    }
}

void tst_ApplicationQuit::theQuestionSaysWhenTheWorkEnds_data()
{
    QTest::addColumn<QList<Way>>("ways");
    QTest::addColumn<bool>("quitsByItself");

    // Whoever sent a signal waits for the program to end, and nobody may be
    // there to answer: such a quit goes on once the work ends. A question
    // the user opened waits for the user.
    for (const Way way : everyWay)
        QTest::newRow(wayName(way)) << QList<Way>{way} << signalOf(way).has_value();
    QTest::newRow("SIGTERM twice") << QList<Way>{Way::terminate, Way::terminate} << true;
    QTest::newRow("Ctrl+Q, then SIGTERM") << QList<Way>{Way::controlQ, Way::terminate} << true;
}

void tst_ApplicationQuit::theQuestionSaysWhenTheWorkEnds()
{
    QFETCH(QList<Way>, ways);
    QFETCH(bool, quitsByItself);

    FifoGate gate(inPrefix(QStringLiteral("gate")), 120s);
    ProgramUnderTest program(*harness_, root_->path());
    ProcessSweeper sweeper;
    sweeper.addFromFile(inPrefix(QStringLiteral("brew.pid")));
    const QString installing = startInstalling(program);
    QVERIFY2(installing.isEmpty(), qPrintable(installing));
    QVERIFY(ask(program, ways.first()));
    const std::optional<QString> alert = xdotool_->waitForWindow(QStringLiteral("^Tarnova$"), program.process(),
                                                                 Xdotool::commandTimeout, {mainWindow_});
    QVERIFY2(alert, "the quit question did not show");
    for (const Way way : ways.sliced(1))
        QVERIFY(ask(program, way));

    // The install ends while the question is open.
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inPrefix(QStringLiteral("finished"))), 20000);
    QVERIFY(!QFileInfo::exists(inPrefix(QStringLiteral("ended-early"))));
    if (quitsByItself) {
        QCOMPARE(program.finish(), 0);
        return;
    }
    // The question says so.
    const QString nothing = QStringLiteral("Nothing is running any more: Tarnova can quit without leaving work behind.");
    QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("quit")).contains(nothing), 20000);

    // The answer still counts: the window's close button keeps the program.
    QVERIFY(requestWindowClose(harness_->display(), alert->toUInt()));
    QTRY_VERIFY_WITH_TIMEOUT(!program.windows().contains(QStringLiteral("quit")), 20000);
    QCOMPARE(program.process().state(), QProcess::Running);
    QVERIFY(program.windows().value(QStringLiteral("main")).value(QStringLiteral("visible")).toBool());
}

void tst_ApplicationQuit::aCopyStartedAfterQuittingWaitsForTheRunsLeft()
{
    FifoGate gate(inPrefix(QStringLiteral("gate")), 120s);
    ProgramUnderTest first(*harness_, root_->path());
    ProcessSweeper sweeper;
    sweeper.addFromFile(inPrefix(QStringLiteral("brew.pid")));
    const QString installing = startInstalling(first);
    QVERIFY2(installing.isEmpty(), qPrintable(installing));
    sweeper.add(readProcessIdentifier(inPrefix(QStringLiteral("brew.pid"))));
    // Helpers of the runs before this one may still be ending.
    const QList<qint64> helpersBefore = childrenNamed("tarnova-drain");
    const QString quitting = quitLeavingTheInstall(first);
    QVERIFY2(quitting.isEmpty(), qPrintable(quitting));

    // Started again at once, while the first may still be on its way out:
    // it becomes the running copy all the same.
    ProgramUnderTest second(*harness_, root_->path());
    second.environment().insert(QStringLiteral("TARNOVA_UI_PROBE"), root_->filePath(QStringLiteral("second-probe")));
    second.start();
    QCOMPARE(first.finish(), 0);
    // Looked for once the first's windows are gone: the server may give the
    // second's the numbers the first's had.
    const std::optional<QString> secondWindow
        = xdotool_->waitForWindow(QStringLiteral("^Tarnova$"), second.process());
    QVERIFY2(secondWindow, second.process().readAllStandardError().constData());

    // What keeps the install going is small and goes by a name of its own.
    QList<qint64> helpers = childrenNamed("tarnova-drain");
    helpers.removeIf([&helpersBefore](qint64 pid) { return helpersBefore.contains(pid); });
    QCOMPARE(helpers.size(), 1);
    const std::optional<qint64> kilobytes = privateKilobytes(helpers.first());
    QVERIFY(kilobytes);
    // Generous: the helper holds well under a megabyte, the program that
    // quit some hundred.
    QVERIFY2(*kilobytes < 16 * 1024, qPrintable(QString::number(*kilobytes)));

    // The new copy says that its runs wait, and its install does.
    const QString waiting = QStringLiteral("Waiting for brew commands left running when Tarnova last quit…");
    QTRY_VERIFY_WITH_TIMEOUT(second.texts(QStringLiteral("main")).contains(waiting), 20000);
    mainWindow_ = *secondWindow;
    QVERIFY(xdotool_->focus(mainWindow_));
    const QString pressedAgain = pressInstall(second);
    QVERIFY2(pressedAgain.isEmpty(), qPrintable(pressedAgain));

    // Each install goes on once the test lets it, one after the other.
    gate.release();
    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(readFile(inPrefix(QStringLiteral("finished"))).count('\n'), 2, 30000);
    QVERIFY2(!QFileInfo::exists(inPrefix(QStringLiteral("overlap"))), "the second install ran beside the first");
    QVERIFY(!QFileInfo::exists(inPrefix(QStringLiteral("ended-early"))));
    QTRY_VERIFY_WITH_TIMEOUT(!second.texts(QStringLiteral("main")).contains(waiting), 20000);
    QTRY_VERIFY(processIsGone(helpers.first()));
}

void tst_ApplicationQuit::aSignalStartsNothingNew_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<Waiting>("waiting");

    for (const Way way : {Way::terminate, Way::interrupt}) {
        QTest::addRow("%s, an install queued", wayName(way)) << way << Waiting::install;
        QTest::addRow("%s, the maintenance page's dry runs", wayName(way)) << way << Waiting::dryRuns;
    }
}

void tst_ApplicationQuit::aSignalStartsNothingNew()
{
    QFETCH(Way, way);
    QFETCH(Waiting, waiting);

    QCOMPARE(harness_->serveOnly({token, otherToken}), 2);
    FifoGate gate(inPrefix(QStringLiteral("gate")), 120s);
    ProgramUnderTest program(*harness_, root_->path());
    ProcessSweeper sweeper;
    sweeper.addFromFile(inPrefix(QStringLiteral("brew.pid")));
    const QString installing = startInstalling(program);
    QVERIFY2(installing.isEmpty(), qPrintable(installing));
    const QStringList running = runs();
    QCOMPARE(running.size(), 1);

    // Something else waits for its turn behind the install.
    if (waiting == Waiting::install) {
        const QString pressed = pressInstall(program);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Preparing…")), 20000);
    } else {
        const QString opened = program.click(QStringLiteral("main"), QStringLiteral("sidebarRow_maintenance.health"));
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QTRY_VERIFY_WITH_TIMEOUT(program.texts(QStringLiteral("main")).contains(QStringLiteral("Measuring…")), 20000);
    }

    QVERIFY(ask(program, way));
    const std::optional<QString> alert = xdotool_->waitForWindow(QStringLiteral("^Tarnova$"), program.process(),
                                                                 Xdotool::commandTimeout, {mainWindow_});
    QVERIFY2(alert, "the quit question did not show");

    // The install ends, and with it the program; what waited never ran.
    gate.release();
    QCOMPARE(program.finish(), 0);
    QCOMPARE(runs(), running);
    QCOMPARE(readFile(inPrefix(QStringLiteral("finished"))), QByteArray("done\n"));
    QVERIFY(!QFileInfo::exists(inPrefix(QStringLiteral("ended-early"))));
}

void tst_ApplicationQuit::aCopyStartedAfterQuittingReadsWhatTheRunsLeftChanged()
{
    FifoGate gate(inPrefix(QStringLiteral("gate")), 120s);
    ProgramUnderTest first(*harness_, root_->path());
    ProcessSweeper sweeper;
    sweeper.addFromFile(inPrefix(QStringLiteral("brew.pid")));
    const QString installing = startInstalling(first);
    QVERIFY2(installing.isEmpty(), qPrintable(installing));
    sweeper.add(readProcessIdentifier(inPrefix(QStringLiteral("brew.pid"))));
    const QString quitting = quitLeavingTheInstall(first);
    QVERIFY2(quitting.isEmpty(), qPrintable(quitting));
    QCOMPARE(first.finish(), 0);

    // The next copy still offers the install that goes on without it.
    ProgramUnderTest second(*harness_, root_->path());
    const QString started = start(second);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString waiting = QStringLiteral("Waiting for brew commands left running when Tarnova last quit…");
    QTRY_VERIFY_WITH_TIMEOUT(second.texts(QStringLiteral("main")).contains(waiting), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(second.texts(QStringLiteral("main")).contains(QStringLiteral("Install")), 20000);

    // Once it has ended, what it installed is read: nothing offers to install the cask again.
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!second.texts(QStringLiteral("main")).contains(waiting), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!second.texts(QStringLiteral("main")).contains(QStringLiteral("Install")), 20000);
    QCOMPARE(readFile(inPrefix(QStringLiteral("finished"))).count('\n'), 1);
}

QTEST_GUILESS_MAIN(tst_ApplicationQuit)
#include "tst_ApplicationQuit.moc"
