// Quitting: the delegate's question, what the quit question says of the
// work under way, and every way of quitting going through the delegate, the
// signals that ask the program to end included.

#include "app/ApplicationLifecycle.h"
#include "app/ApplicationTerminationCoordinator.h"
#include "app/TerminationSignals.h"

#include "support/CrashReporter.h"

#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace tarnova;

Q_DECLARE_METATYPE(TerminateReply)
Q_DECLARE_METATYPE(RunningWork)

namespace {

using SignalHandler = void (*)(int);

// What the process does with the signal now.
SignalHandler disposition(int signalNumber)
{
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

// A delegate whose answers a test sets, counting the questions.
struct ScriptedDelegate {
    ApplicationTerminationCoordinator coordinator;
    bool active = false;
    bool confirm = false;
    int confirmations = 0;

    ScriptedDelegate()
    {
        coordinator.hasActiveOperations = [this] { return active; };
        coordinator.presentQuitConfirmation = [this] {
            ++confirmations;
            return confirm;
        };
    }
};

// Runs the application's event loop until something ends it, or until
// `limit` passes; the status exit() gave, or -1 when the loop had to be ended.
int runEventLoop(const std::function<void()>& start, int limit = 2000)
{
    bool timedOut = false;
    QTimer::singleShot(0, start);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    timeout.start(limit);
    const int status = QCoreApplication::exec();
    return timedOut ? -1 : status;
}

} // namespace

class tst_ApplicationTermination : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void question_data();
    void question();
    void nothingIsActiveBeforeTheMainWindowAppears();
    void runningWorkInWords_data();
    void runningWorkInWords();
    void theQuestionFollowsTheWork();
    void aQuestionToldToQuitAnswersOnceNothingRuns();
    void terminateEndsTheEventLoopOnlyWhenAllowed();
    void aRequestWhileAskingIsDropped();
    void aRequestBeforeTheMainLoopEndsIt();
    void quitEventGoesThroughTheDelegate();
    void sessionManagerAsksOnlyWhileSomethingRuns_data();
    void sessionManagerAsksOnlyWhileSomethingRuns();
    void activationReachesTheCrashReporter();
    void signalsBecomeRequests_data();
    void signalsBecomeRequests();
    void signalsGoThroughTheDelegate();
    void signalHandlersComeAndGo();
};

void tst_ApplicationTermination::initTestCase()
{
    CrashReportingAdapter::shared().setRunningUnderUnitTestHost(true);
}

void tst_ApplicationTermination::question_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<TerminateReply>("reply");
    QTest::addColumn<int>("confirmations");

    QTest::newRow("nothing running") << false << false << TerminateReply::terminateNow << 0;
    QTest::newRow("running, quit chosen") << true << true << TerminateReply::terminateNow << 1;
    QTest::newRow("running, kept running") << true << false << TerminateReply::terminateCancel << 1;
}

void tst_ApplicationTermination::question()
{
    QFETCH(bool, active);
    QFETCH(bool, confirm);
    QFETCH(TerminateReply, reply);
    QFETCH(int, confirmations);

    ScriptedDelegate delegate;
    delegate.active = active;
    delegate.confirm = confirm;
    QCOMPARE(delegate.coordinator.applicationShouldTerminate(), reply);
    QCOMPARE(delegate.confirmations, confirmations);
}

void tst_ApplicationTermination::nothingIsActiveBeforeTheMainWindowAppears()
{
    ApplicationTerminationCoordinator coordinator;
    bool asked = false;
    coordinator.presentQuitConfirmation = [&asked] { return asked = true; };
    QCOMPARE(coordinator.applicationShouldTerminate(), TerminateReply::terminateNow);
    QVERIFY(!asked);
}

void tst_ApplicationTermination::runningWorkInWords_data()
{
    QTest::addColumn<RunningWork>("work");
    QTest::addColumn<QStringList>("lines");

    RunningWork installing;
    installing.caskStatus = QStringLiteral("Installing iTerm2\u2026");
    installing.brewRuns = true;
    QTest::newRow("an install") << installing << QStringList{"Installing iTerm2"};

    RunningWork waiting;
    waiting.casksWaiting = true;
    QTest::newRow("casks waiting") << waiting << QStringList{"Apps waiting to be installed, updated or removed"};

    // What a user starts from the maintenance page is named for what it does.
    RunningWork autoremove;
    autoremove.cleaning = {DiskCategoryID::orphans};
    autoremove.brewRuns = true;
    QTest::newRow("brew autoremove") << autoremove << QStringList{"Removing unused formulae (brew autoremove)"};

    RunningWork maintenance;
    maintenance.cleaning = {DiskCategoryID::cache, DiskCategoryID::oldVersions};
    maintenance.doctorRunning = true;
    maintenance.diskScanning = true;
    QTest::newRow("maintenance") << maintenance
                                 << QStringList{"Clearing Homebrew's download cache",
                                                "Removing old versions (brew cleanup)",
                                                "Checking Homebrew's health (brew doctor)", "Measuring disk usage"};

    RunningWork unnamed;
    unnamed.brewRuns = true;
    QTest::newRow("a brew run nothing else names") << unnamed << QStringList{"A Homebrew command"};

    QTest::newRow("nothing") << RunningWork{} << QStringList{};
}

void tst_ApplicationTermination::runningWorkInWords()
{
    QFETCH(RunningWork, work);
    QFETCH(QStringList, lines);

    QCOMPARE(runningWorkLines(work), lines);
    const QString text = QuitQuestion::informativeText(lines);
    for (const QString& line : lines)
        QVERIFY2(text.contains(line), qPrintable(text));
    // Never the old claim that apps are being installed while something else runs.
    if (!work.caskStatus && !work.casksWaiting)
        QVERIFY2(!text.contains(QStringLiteral("installed or updated")), qPrintable(text));
}

void tst_ApplicationTermination::theQuestionFollowsTheWork()
{
    RunningWork work;
    work.cleaning = {DiskCategoryID::orphans};
    QuitQuestion question([&work] { return work; });
    QSignalSpy changed(&question, &QuitQuestion::informativeTextChanged);
    QVERIFY(question.workRunning());
    QVERIFY(question.informativeText().contains(QStringLiteral("brew autoremove")));

    // Reading again what has not changed says nothing.
    question.refresh();
    QCOMPARE(changed.size(), 0);

    // The work ends while the question is open: it says so, and still waits for an answer.
    work = RunningWork{};
    question.refresh();
    QCOMPARE(changed.size(), 1);
    QVERIFY(!question.workRunning());
    QCOMPARE(question.informativeText(),
             QStringLiteral("Nothing is running any more: Tarnova can quit without leaving work behind."));
    QCOMPARE(question.answer(), std::nullopt);

    // The first answer counts.
    QSignalSpy answered(&question, &QuitQuestion::answered);
    question.keepRunning();
    question.quit();
    QCOMPARE(answered.size(), 1);
    QCOMPARE(question.answer(), std::optional<bool>(false));
}

void tst_ApplicationTermination::aQuestionToldToQuitAnswersOnceNothingRuns()
{
    RunningWork work;
    work.diskScanning = true;
    QuitQuestion question([&work] { return work; });
    QSignalSpy answered(&question, &QuitQuestion::answered);
    question.quitOnceNothingRuns();
    question.refresh();
    QCOMPARE(answered.size(), 0);

    // The work ends: the question answers as "Quit Tarnova" does.
    work = RunningWork{};
    question.refresh();
    QCOMPARE(answered.size(), 1);
    QCOMPARE(question.answer(), std::optional<bool>(true));

    // Told once nothing runs any more, it answers at once.
    QuitQuestion idle([&work] { return work; });
    idle.quitOnceNothingRuns();
    QCOMPARE(idle.answer(), std::optional<bool>(true));
}

void tst_ApplicationTermination::terminateEndsTheEventLoopOnlyWhenAllowed()
{
    ScriptedDelegate delegate;
    ApplicationLifecycle lifecycle(delegate.coordinator);
    QSignalSpy approved(&lifecycle, &ApplicationLifecycle::terminationApproved);

    // The default request goes to the installed lifecycle.
    QCOMPARE(ApplicationLifecycle::installed(), &lifecycle);
    delegate.active = true;
    delegate.confirm = false;
    QCOMPARE(runEventLoop([&] { delegate.coordinator.requestApplicationTermination(); }, 300), -1);
    QCOMPARE(delegate.confirmations, 1);
    QCOMPARE(approved.size(), 0);

    delegate.confirm = true;
    QCOMPARE(runEventLoop([&] { delegate.coordinator.requestApplicationTermination(); }), 0);
    QCOMPARE(delegate.confirmations, 2);
    QCOMPARE(approved.size(), 1);
    QVERIFY(lifecycle.isTerminating());
}

void tst_ApplicationTermination::aRequestWhileAskingIsDropped()
{
    ScriptedDelegate delegate;
    ApplicationLifecycle lifecycle(delegate.coordinator);
    delegate.active = true;
    // A second click on the close button, or Ctrl+Q, while the alert is up.
    delegate.coordinator.presentQuitConfirmation = [&] {
        ++delegate.confirmations;
        lifecycle.terminate();
        return false;
    };
    lifecycle.terminate();
    QCOMPARE(delegate.confirmations, 1);
    QVERIFY(!lifecycle.isTerminating());
}

void tst_ApplicationTermination::aRequestBeforeTheMainLoopEndsIt()
{
    ScriptedDelegate delegate;
    ApplicationLifecycle lifecycle(delegate.coordinator);
    // A signal handled in the events the first window's setup processes,
    // before the main loop runs: only that setup's loop ends.
    QEventLoop setup;
    QTimer::singleShot(0, &setup, [&] { delegate.coordinator.requestApplicationTermination(); });
    QCOMPARE(setup.exec(), 0);
    QVERIFY(lifecycle.isTerminating());

    // The main loop then ends at once instead of forgetting the request.
    QTimer forgotten;
    forgotten.setSingleShot(true);
    connect(&forgotten, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    forgotten.start(5000);
    QCOMPARE(lifecycle.exec(), 0);
}

void tst_ApplicationTermination::quitEventGoesThroughTheDelegate()
{
    // Qt.quit() in QML and the platform's own quit arrive as this event.
    ScriptedDelegate delegate;
    ApplicationLifecycle lifecycle(delegate.coordinator);
    delegate.active = true;
    QCOMPARE(runEventLoop([] { QCoreApplication::quit(); }, 300), -1);
    QCOMPARE(delegate.confirmations, 1);

    delegate.confirm = true;
    QCOMPARE(runEventLoop([] { QCoreApplication::quit(); }), 0);
    QCOMPARE(delegate.confirmations, 2);
}

void tst_ApplicationTermination::sessionManagerAsksOnlyWhileSomethingRuns_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("interactionAllowed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("terminating");

    QTest::newRow("nothing running") << false << true << false << QStringList{} << false;
    QTest::newRow("running, quit chosen")
        << true << true << true << QStringList{"allowsInteraction", "confirm", "release"} << true;
    QTest::newRow("running, kept running")
        << true << true << false << QStringList{"allowsInteraction", "confirm", "release", "cancel"} << false;
    QTest::newRow("running, no leave to ask") << true << false << false << QStringList{"allowsInteraction"} << false;
}

void tst_ApplicationTermination::sessionManagerAsksOnlyWhileSomethingRuns()
{
    QFETCH(bool, active);
    QFETCH(bool, interactionAllowed);
    QFETCH(bool, confirm);
    QFETCH(QStringList, calls);
    QFETCH(bool, terminating);

    ScriptedDelegate delegate;
    ApplicationLifecycle lifecycle(delegate.coordinator);
    delegate.active = active;
    QStringList made;
    delegate.coordinator.presentQuitConfirmation = [&] {
        made.append("confirm");
        return confirm;
    };
    lifecycle.commitData({[&] {
                              made.append("allowsInteraction");
                              return interactionAllowed;
                          },
                          [&] { made.append("release"); }, [&] { made.append("cancel"); }});
    QCOMPARE(made, calls);
    QCOMPARE(lifecycle.isTerminating(), terminating);
}

void tst_ApplicationTermination::activationReachesTheCrashReporter()
{
    CrashReportingAdapter& adapter = CrashReportingAdapter::shared();
    ApplicationTerminationCoordinator coordinator;
    coordinator.applicationWillResignActive();
    QVERIFY(!adapter.isApplicationActive());
    coordinator.applicationDidBecomeActive();
    coordinator.applicationDidBecomeActive();
    QVERIFY(adapter.isApplicationActive());
    coordinator.applicationWillResignActive();
    QVERIFY(!adapter.isApplicationActive());
}

void tst_ApplicationTermination::signalsBecomeRequests_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM: logout, shutdown, kill") << int(SIGTERM);
    QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP);
    QTest::newRow("SIGINT: Ctrl+C at the terminal") << int(SIGINT);
}

void tst_ApplicationTermination::signalsBecomeRequests()
{
    QFETCH(int, signalNumber);

    TerminationSignals terminationSignals;
    QVERIFY(terminationSignals.isInstalled());
    QSignalSpy requested(&terminationSignals, &TerminationSignals::terminationRequested);
    // Without the handler this would end the test run.
    QCOMPARE(::raise(signalNumber), 0);
    QVERIFY(requested.wait());
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), signalNumber);
}

void tst_ApplicationTermination::signalsGoThroughTheDelegate()
{
    // Wired as the program wires them.
    ScriptedDelegate delegate;
    ApplicationLifecycle lifecycle(delegate.coordinator);
    TerminationSignals terminationSignals;
    int requests = 0;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &lifecycle, [&] {
        ++requests;
        delegate.coordinator.requestTerminationForSignal();
    });

    // The same signal again while the question is open is part of the
    // request that opened it: one question, which knows a signal asked it,
    // and "Keep Running" keeps the program and declines that request.
    delegate.active = true;
    bool askedBySignal = false;
    const auto noteQuestion = [&] {
        ++delegate.confirmations;
        askedBySignal = delegate.coordinator.signalAskedToQuit();
    };
    delegate.coordinator.presentQuitConfirmation = [&] {
        noteQuestion();
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
        return false;
    };
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(delegate.confirmations, 1);
    // Whatever is still on its way would arrive here.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(requests, 1);
    QCOMPARE(delegate.confirmations, 1);
    QVERIFY(askedBySignal);
    QVERIFY(!delegate.coordinator.signalAskedToQuit());
    QVERIFY(!lifecycle.isTerminating());

    // A question asked from the keyboard after that is no signal's.
    delegate.coordinator.presentQuitConfirmation = [&] {
        noteQuestion();
        return false;
    };
    delegate.coordinator.requestApplicationTermination();
    QCOMPARE(delegate.confirmations, 2);
    QVERIFY(!askedBySignal);

    // A later signal is a new request. Nothing running: the event loop
    // ends with status 0, without a question.
    delegate.active = false;
    QCOMPARE(runEventLoop([] { ::raise(SIGHUP); }), 0);
    QCOMPARE(requests, 2);
    QCOMPARE(delegate.confirmations, 2);
    QVERIFY(lifecycle.isTerminating());
}

void tst_ApplicationTermination::signalHandlersComeAndGo()
{
    const auto before = disposition(SIGTERM);
    // As `nohup` starts a program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction hangUp {};
    ::sigaction(SIGHUP, &ignore, &hangUp);
    const auto restore = qScopeGuard([&hangUp] { ::sigaction(SIGHUP, &hangUp, nullptr); });
    {
        TerminationSignals terminationSignals;
        QVERIFY(terminationSignals.isInstalled());
        QVERIFY(disposition(SIGTERM) != before);
        QVERIFY(disposition(SIGTERM) != SIG_DFL);
        QVERIFY(disposition(SIGHUP) == SIG_IGN);
        // One per process.
        const TerminationSignals second;
        QVERIFY(!second.isInstalled());
    }
    QVERIFY(disposition(SIGTERM) == before);
    QVERIFY(disposition(SIGHUP) == SIG_IGN);

    // Made again, it answers again, and nothing from before comes along.
    TerminationSignals again;
    QSignalSpy requested(&again, &TerminationSignals::terminationRequested);
    QCOMPARE(::raise(SIGINT), 0);
    QVERIFY(requested.wait());
    QCOMPARE(requested.size(), 1);
}

QTEST_MAIN(tst_ApplicationTermination)
#include "tst_ApplicationTermination.moc"
