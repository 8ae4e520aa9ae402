/*
 * Drives a mutation coordinator from request to final state and checks what each run leaves
 * behind: the cask's state, the hook calls, the analytics trail, crash reports and askpass files.
 * Most tests put a scripted executor behind a real store, so a run can be ended, held or cancelled
 * at will; the last three start a fake brew script as a real process. A run is started with
 * start() or runToEnd(), reports into an Outcome, and calls back into Hooks, which note the state
 * at that moment. The crash reporting client is shared, so init() resets it before each test.
 */
#include "homebrew/AskpassScript.h"
#include "homebrew/DeferredEvent.h"
#include "homebrew/HomebrewMutationCoordinator.h"
#include "homebrew/ProcessLaunchError.h"
#include "homebrew/SystemHomebrewCommandExecutor.h"

#include "support/CrashReporter.h"
#include "support/CrashReportingClient.h"
#include "support/Platform.h"
#include "support/UserDefaults.h"

#include "ChildProcesses.h"
#include "FakeBrew.h"
#include "FifoGate.h"
#include "ReportCollector.h"
#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Stands in for the command executor: records what it is asked to run and
// plays one scripted run per call, in order.
class ScriptedExecutor final : public HomebrewCommandExecuting {
public:
    // Tests fill this by position, as in {output, result, launchFails, promptCancelled, holds}, so
    // the order of the fields matters. A default Run prints nothing and ends with a default
    // result, which the tests without a script count on as a success.
    struct Run {
        QStringList output;
        BrewProcessResult result;
        bool launchFails = false;
        // Leaves the askpass prompt's cancel marker, as a cancelled prompt does.
        bool promptCancelled = false;
        // Waits after its output until released, or cancelled.
        bool holds = false;
        // How a held run ends once cancelled.
        BrewProcessResult afterCancel{2, {}, true};
    };
    // askpassScriptExisted is taken at the time of the call, because the script is gone again when
    // the run has ended and a later look at the path would tell nothing.
    struct Record {
        HomebrewCommandRequest request;
        bool askpassScriptExisted = false;
    };

    QList<Run> script;
    QList<Record> records;

    // Plays the next Run in the order of a real process: start, output, then the end. A run that
    // holds waits on gate_ after its output, and its result depends on what opened the gate.
    // release() leaves run.result in place, while cancel() sets cancelled_ first and so selects
    // afterCancel.
    QCoro::Task<BrewProcessResult> execute(HomebrewCommandRequest request, StartHandler onStart,
                                           OutputHandler onOutput, TaskCancellation cancellation) override
    {
        const QString askpass = request.environment.value(QStringLiteral("SUDO_ASKPASS"));
        // Recorded before the cancel check and the launch failure, so an attempt that starts no
        // process is listed too.
        records.append({request, QFile::exists(askpass)});
        if (cancellation.isCancelled())
            throw CancellationError();
        const Run run = script.isEmpty() ? Run{} : script.takeFirst();
        if (run.launchFails)
            throw ProcessLaunchError(ENOENT, request.executableURL);
        // From here cancel() can match the token. It stays set until the run ends, and is cleared
        // along with cancelled_ so that nothing carries over to the next step.
        running_ = request.token;
        onStart();
        for (const QString& chunk : run.output)
            onOutput(chunk);
        if (run.promptCancelled) {
            QFile marker(askpassCancelMarkerPath(askpass));
            (void)marker.open(QIODevice::WriteOnly);
        }
        BrewProcessResult result = run.result;
        if (run.holds) {
            gate_ = std::make_unique<DeferredEvent>();
            co_await gate_->wait();
            gate_.reset();
            if (cancelled_)
                result = run.afterCancel;
        }
        cancelled_ = false;
        running_.clear();
        co_return result;
    }

    // Takes effect only on a held run with the same token; otherwise it returns false and changes
    // nothing. The flag is set before the gate fires, so the resumed run reads it whenever it gets
    // going.
    bool cancel(const QString& token) override
    {
        if (token != running_ || !gate_)
            return false;
        cancelled_ = true;
        gate_->fire();
        return true;
    }

    bool isHolding() const { return gate_ && !gate_->isFired(); }
    void release()
    {
        if (gate_)
            gate_->fire();
    }

private:
    QString running_;
    std::unique_ptr<DeferredEvent> gate_;
    bool cancelled_ = false;
};

// Reduces a state to one word, so that hook calls can be compared as text such as refresh running.
// No state at all, as before a start or after a finished run, reads none.
QString describe(const std::optional<CaskOperationState>& state)
{
    if (!state)
        return QStringLiteral("none");
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CaskOperationState::Queued>)
                return QStringLiteral("queued");
            else if constexpr (std::is_same_v<T, CaskOperationState::Running>)
                return QStringLiteral("running");
            else if constexpr (std::is_same_v<T, CaskOperationState::Failed>)
                return QStringLiteral("failed");
            else
                return QStringLiteral("awaiting");
        },
        state->value);
}

// The caller's side of a run: answers the hooks and notes each call with
// the cask's state at that moment.
class Hooks {
public:
    // Holds the store by reference and is itself captured by pointer in the hooks, so both must
    // outlive the run.
    Hooks(CaskOperationStore& store, QString token) : store_(store), token_(std::move(token)) {}

    bool holds = false;
    bool accepts = false;
    QStringList calls;

    // The three callbacks are passed by position: refresh, then the holds answer, then the accepts
    // answer. They read holds and accepts when called, so a test may set them after construction.
    HomebrewMutationHooks make()
    {
        return {[this] { return refresh(this); },
                [this] {
                    note(QStringLiteral("holds"));
                    return holds;
                },
                [this] {
                    note(QStringLiteral("accepts"));
                    return accepts;
                }};
    }

private:
    // A static coroutine with the pointer as a parameter: the parameter is copied into the
    // coroutine frame, so it stays valid even if the lambda that made the call is destroyed while
    // the task lives.
    static QCoro::Task<> refresh(Hooks* hooks)
    {
        hooks->note(QStringLiteral("refresh"));
        co_return;
    }
    // Reads the state at the moment of the call. This is how the tests check order: holds none
    // comes before the start reached the store, refresh running before the final state replaced
    // the running one.
    void note(const QString& hook) { calls.append(hook + u' ' + describe(store_.state(token_))); }

    CaskOperationStore& store_;
    QString token_;
};

const QString brewPath = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");

// The collaborators of one coordinator: a real store, aggregator and
// askpass writer around the scripted executor.
struct Fixture {
    // The lambdas read brew and askpassFolder on each call, not at construction, so a test can
    // change either after the fixture is built and before the run starts.
    Fixture()
        : coordinator(&store, executor, [this] { return brew; },
                      [this](QString token) { return writeAskpassScript(token, askpassFolder, QStringLiteral("/usr/bin/true")); },
                      nullptr, nullptr)
    {
    }

    // Includes hidden files, so that a leftover would show whatever its name.
    QStringList askpassLeftovers() const { return QDir(askpassFolder).entryList(QDir::Files | QDir::Hidden); }

    // Members are built in this order and destroyed in reverse. askpassFolder needs the path of
    // askpassDir, and the coordinator is last because it is given the store's address and the
    // executor.
    QTemporaryDir askpassDir;
    QString askpassFolder = askpassDir.path();
    CaskOperationStore store;
    std::shared_ptr<ScriptedExecutor> executor = std::make_shared<ScriptedExecutor>();
    std::optional<QString> brew = brewPath;
    HomebrewMutationCoordinator coordinator;
};

HomebrewMutationStep step(QStringList arguments, bool cancellable = false)
{
    HomebrewMutationStep made;
    made.arguments = std::move(arguments);
    made.cancellable = cancellable;
    return made;
}

HomebrewMutationSequenceRequest request(CaskAction action, const QString& token, QList<HomebrewMutationStep> steps)
{
    return {action, token, QStringLiteral("Acme Editor"), CaskActionOrigin::individual, std::move(steps), {}};
}

// One cancellable step that installs the token, the common request of these tests. With acme it
// runs install --cask acme.
HomebrewMutationSequenceRequest install(const QString& token = QStringLiteral("acme"))
{
    return request(CaskAction::installing, token,
                   {step({QStringLiteral("install"), QStringLiteral("--cask"), token}, true)});
}

// A run started without waiting for it.
struct Outcome {
    // Set last, on success and on error alike, so a test that sees it true can read the other two.
    bool done = false;
    std::exception_ptr error;
    // How the run ended when it raised no error.
    std::optional<HomebrewMutationOutcome> ending;

    template <typename E> std::optional<E> errorAs() const { return exceptionAs<E>(error); }
};

// Runs the sequence and turns its end into data. An exception is stored instead of leaving the
// coroutine, since a caller that drops the task would not see it. The coordinator and the outcome
// are references and must live until done is true.
QCoro::Task<> start(HomebrewMutationCoordinator& coordinator, HomebrewMutationSequenceRequest request,
                    HomebrewMutationHooks hooks, Outcome& outcome, TaskCancellation cancellation = {})
{
    try {
        auto running = coordinator.run(std::move(request), std::move(hooks), cancellation);
        outcome.ending = co_await running;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

// For runs that need no help on the way. A scripted Run that holds does not fit here, because the
// test is not back in control to release it.
Outcome runToEnd(Fixture& fixture, HomebrewMutationSequenceRequest request, Hooks& hooks,
                 TaskCancellation cancellation = {})
{
    Outcome outcome;
    waitForTask(start(fixture.coordinator, std::move(request), hooks.make(), outcome, cancellation));
    return outcome;
}

CrashReportingClient& client()
{
    return CrashReportingClient::shared();
}

// The analytics events sent since the test began, by name.
QStringList eventNames()
{
    QStringList names;
    for (const CrashBreadcrumb& breadcrumb : client().breadcrumbs())
        names.append(breadcrumb.message);
    return names;
}

// Gives the data of the first event with that name, or an empty map when it was not sent. Check
// eventNames() where absence matters, as both cases can look alike to value().
QVariantMap eventData(const QString& name)
{
    for (const CrashBreadcrumb& breadcrumb : client().breadcrumbs())
        if (breadcrumb.message == name)
            return breadcrumb.data;
    return {};
}

// A copy, not a pointer: the store hands out states by value.
std::optional<CaskOperationState::Running> running(const std::optional<CaskOperationState>& state)
{
    if (const auto* value = state ? state->asRunning() : nullptr)
        return *value;
    return std::nullopt;
}

// Empty both without a state and for a state other than Failed, so a value proves that the run
// left the cask failed.
std::optional<CaskOperationFailure> failureOf(const std::optional<CaskOperationState>& state)
{
    if (const auto* failed = state ? std::get_if<CaskOperationState::Failed>(&state->value) : nullptr)
        return failed->failure;
    return std::nullopt;
}

// An ordinary exit: the last value, false, says that no signal ended the process. Results of
// signalled runs are written out in full instead, as in {15, {}, true}.
BrewProcessResult exited(int status, const QString& tail = {})
{
    return {status, tail, false};
}

// One step and how its process ends. forgiven has three settings: empty gives the step no
// recoverIf rule, true and false give it a rule with that answer.
struct StepScript {
    BrewProcessResult result;
    std::optional<bool> forgiven;
    HomebrewMutationRecoveryBehavior behavior = HomebrewMutationRecoveryBehavior::finishMutation;
};

} // namespace

Q_DECLARE_METATYPE(QList<StepScript>)
Q_DECLARE_METATYPE(std::optional<CaskOperationState>)

class tst_HomebrewMutationCoordinator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void runsAStepWithItsProgress();
    void emptySequenceCompletes();
    void refusedStartChangesNothing_data();
    void refusedStartChangesNothing();
    void brewCheckFails_data();
    void brewCheckFails();
    void stepEndings_data();
    void stepEndings();
    void cancel_data();
    void cancel();
    void cancelledBeforeLaunch();
    void failureOffersRecoveries_data();
    void failureOffersRecoveries();
    void launchFailure();
    void environmentLayers();
    void askpassUnavailable();
    void askpassPromptCancelled_data();
    void askpassPromptCancelled();
    void progressMerge_data();
    void progressMerge();
    void captureFilter_data();
    void captureFilter();
    void crashReportTags();
    void contextTags_data();
    void contextTags();
    void realBrewRun();
    void realBrewFailure();
    void realBrewCancel();

private:
    std::unique_ptr<ReportCollector> collector_;
    std::unique_ptr<ScopedStandardDefaults> defaults_;
};

// The order matters: the endpoint is known once the collector exists, and it is written after the
// scoped defaults are in place.
void tst_HomebrewMutationCoordinator::initTestCase()
{
    adoptOrphanedDescendants();
    collector_ = std::make_unique<ReportCollector>();
    defaults_ = std::make_unique<ScopedStandardDefaults>();
    UserDefaults::standard().setValue(crashReportEndpointKey(), collector_->endpoint().toString());
}

// Runs before each table row too, so rows do not see each other's events. The refresh between off
// and on is what makes the client notice the change; without it the settings would end as they
// began and the old trail could stay.
void tst_HomebrewMutationCoordinator::init()
{
    // A fresh session of the crash reporter: an empty trail, nothing sent.
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), false);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), false);
    refreshCrashReporting();
    UserDefaults::standard().setValue(QStringLiteral("crashReportingEnabled"), true);
    UserDefaults::standard().setValue(QStringLiteral("analyticsEnabled"), true);
    refreshCrashReporting();
    QVERIFY(client().isRunning());
    client().clearSent();
}

void tst_HomebrewMutationCoordinator::cleanupTestCase()
{
    client().close();
}

void tst_HomebrewMutationCoordinator::runsAStepWithItsProgress()
{
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    // The values after exited(0) are launchFails, promptCancelled and holds: the run prints both
    // chunks and then waits, so the test can look at the running state.
    fixture.executor->script = {{{QStringLiteral("==> Downloading https://example.com/acme.dmg\n"),
                                  QStringLiteral("\u2819 Cask acme (1.0) Downloading  1.5MB/ 4.0MB\n")},
                                 exited(0), false, false, true}};
    Outcome outcome;
    start(fixture.coordinator, install(), hooks.make(), outcome);

    // Progress from the output reaches the state while the process runs.
    QTRY_VERIFY(fixture.executor->isHolding());
    QTRY_VERIFY(running(fixture.store.state(QStringLiteral("acme")))
                && running(fixture.store.state(QStringLiteral("acme")))->progress.phase
                       == CaskOperationPhase::downloading);
    const CaskOperationState::Running during = *running(fixture.store.state(QStringLiteral("acme")));
    // The counts are in decimal units: 1.5MB/ 4.0MB in the output becomes 1'500'000 of 4'000'000
    // bytes.
    QCOMPARE(during.progress, (CaskOperationProgress{QStringLiteral("acme"), QStringLiteral("Acme Editor"),
                                                     CaskAction::installing, CaskOperationPhase::downloading,
                                                     1'500'000, 4'000'000}));
    QVERIFY(during.canCancel);

    const ScriptedExecutor::Record record = fixture.executor->records.value(0);
    QCOMPARE(record.request.token, QStringLiteral("acme"));
    QCOMPARE(record.request.executableURL, brewPath);
    QCOMPARE(record.request.arguments, (QStringList{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("acme")}));
    QVERIFY(record.askpassScriptExisted);
    QCOMPARE(QFileInfo(record.request.environment.value(QStringLiteral("SUDO_ASKPASS"))).path(), fixture.askpassFolder);

    fixture.executor->release();
    QTRY_VERIFY(outcome.done);
    QCOMPARE(outcome.ending, HomebrewMutationOutcome::completed);
    QCOMPARE(fixture.store.state(QStringLiteral("acme")), std::nullopt);
    // Two calls: holds is asked before the start is applied, and refresh while the cask still
    // counts as running. The state is removed afterwards, so the refresh has begun before the cask
    // looks idle.
    QCOMPARE(hooks.calls, (QStringList{QStringLiteral("holds none"), QStringLiteral("refresh running")}));
    QCOMPARE(eventNames(), (QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.installed")}));
    QCOMPARE(eventData(QStringLiteral("Cask.installed")),
             (QVariantMap{{QStringLiteral("cask"), QStringLiteral("acme")}, {QStringLiteral("origin"), QStringLiteral("individual")}}));
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
    // The span may arrive later than the outcome, hence the retry. Its name is the step's
    // subcommand, not the whole command line.
    QTRY_COMPARE(client().sentSpans().size(), 1);
    QCOMPARE(client().sentSpans().constFirst().name, QStringLiteral("install"));
    QCOMPARE(client().sentSpans().constFirst().operation, QStringLiteral("brew"));
    QCOMPARE(client().sentSpans().constFirst().status, CrashSpanStatus::ok);
}

// A sequence without steps is a success, not a refusal: it still sends the start and finish events
// and refreshes, but calls no executor.
void tst_HomebrewMutationCoordinator::emptySequenceCompletes()
{
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    const Outcome outcome = runToEnd(fixture, request(CaskAction::uninstalling, QStringLiteral("acme"), {}), hooks);
    QCOMPARE(outcome.ending, HomebrewMutationOutcome::completed);
    QVERIFY(fixture.executor->records.isEmpty());
    QCOMPARE(hooks.calls, (QStringList{QStringLiteral("holds none"), QStringLiteral("refresh running")}));
    QCOMPARE(eventNames(), (QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.uninstalled")}));
    QCOMPARE(fixture.store.state(QStringLiteral("acme")), std::nullopt);
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
}

// Two reasons for a refusal: the same cask has an operation already, or a Homebrew update is asked
// for while some cask runs, even another one.
void tst_HomebrewMutationCoordinator::refusedStartChangesNothing_data()
{
    QTest::addColumn<QString>("busyToken");
    QTest::addColumn<int>("action");
    QTest::newRow("the same cask runs") << QStringLiteral("acme") << int(CaskAction::installing);
    QTest::newRow("Homebrew update while a cask runs") << QStringLiteral("other") << int(CaskAction::updatingHomebrew);
}

// The busy operation is put into the store directly, without a run behind it. A refusal returns an
// outcome, raises no error and leaves no trace: no hook call, no process, no event, and both
// states as before.
void tst_HomebrewMutationCoordinator::refusedStartChangesNothing()
{
    QFETCH(QString, busyToken);
    QFETCH(int, action);
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    const CaskOperationProgress busy{busyToken, busyToken, CaskAction::updating, CaskOperationPhase::downloading, 5, 10};
    fixture.store.apply(CaskOperationEvent::start(busy, true), busyToken);
    // In the first row this is the busy state itself; in the second it is empty, because the busy
    // token there is other.
    const auto before = fixture.store.state(QStringLiteral("acme"));

    HomebrewMutationSequenceRequest refused = install();
    refused.action = static_cast<CaskAction>(action);
    const Outcome outcome = runToEnd(fixture, refused, hooks);
    QCOMPARE(outcome.ending, HomebrewMutationOutcome::refused);
    QCOMPARE(fixture.store.state(QStringLiteral("acme")), before);
    QCOMPARE(fixture.store.state(busyToken), CaskOperationState::running(busy, true, false));
    QVERIFY(hooks.calls.isEmpty());
    QVERIFY(fixture.executor->records.isEmpty());
    QCOMPARE(eventNames(), QStringList());
}

// In both rows the check stops the run before its start, so no start event is expected. captured
// tells whether a crash report is sent: a missing brew is not reported, one of the wrong
// architecture is.
void tst_HomebrewMutationCoordinator::brewCheckFails_data()
{
    QTest::addColumn<std::optional<QString>>("brew");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("failureClass");
    QTest::addColumn<bool>("captured");

    QTest::newRow("no brew, even for a Homebrew update")
        << std::optional<QString>() << int(CaskAction::updatingHomebrew) << int(CaskOperationFailure::Kind::homebrewMissing)
        << QStringLiteral("brew-binary-not-found") << false;
    // The other processor's standard location.
    const QString foreign = isArm64Machine() ? QStringLiteral("/usr/local/bin/brew") : QStringLiteral("/opt/homebrew/bin/brew");
    // On an arm64 machine the path is /usr/local/bin/brew, elsewhere /opt/homebrew/bin/brew, so
    // the row works on either kind of machine.
    QTest::newRow("brew of the other architecture")
        << std::optional<QString>(foreign) << int(CaskAction::installing) << int(CaskOperationFailure::Kind::brewCommand)
        << QStringLiteral("incompatible-brew-path") << true;
}

void tst_HomebrewMutationCoordinator::brewCheckFails()
{
    QFETCH(std::optional<QString>, brew);
    QFETCH(int, action);
    QFETCH(int, kind);
    QFETCH(QString, failureClass);
    QFETCH(bool, captured);
    Fixture fixture;
    fixture.brew = brew;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    HomebrewMutationSequenceRequest checked = install();
    checked.action = static_cast<CaskAction>(action);

    const Outcome outcome = runToEnd(fixture, checked, hooks);
    const std::optional<LocalHomebrewError> error = outcome.errorAs<LocalHomebrewError>();
    QVERIFY(error);
    QCOMPARE(rawValue(error->failureKind()), failureClass);
    const std::optional<CaskOperationFailure> failure = failureOf(fixture.store.state(QStringLiteral("acme")));
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), kind);
    // No title even for a Homebrew update: that wording belongs to a failed step, as stepEndings()
    // checks, not to a failed brew check.
    QCOMPARE(failure->title, std::nullopt);
    QCOMPARE(failure->message, error->errorDescription());
    // Just the first question: unlike after a failed step, holds is not asked again, and nothing
    // is refreshed.
    QCOMPARE(hooks.calls, QStringList{QStringLiteral("holds none")});
    QVERIFY(fixture.executor->records.isEmpty());
    QCOMPARE(eventNames(), QStringList{QStringLiteral("Cask.actionFailed")});
    QCOMPARE(eventData(QStringLiteral("Cask.actionFailed")).value(QStringLiteral("failureClass")).toString(), failureClass);
    QCOMPARE(client().sentEvents().size(), captured ? 1 : 0);
    if (captured)
        QCOMPARE(client().sentEvents().constFirst().tags.value(QStringLiteral("brew.action")), QStringLiteral("installing"));
}

// The columns give the action, the scripted steps, the accepts answer, whether an error is raised,
// how many processes start, and then the expected events, hook calls and outcome. An empty outcome
// goes with fails, since a run that raises an error returns nothing.
void tst_HomebrewMutationCoordinator::stepEndings_data()
{
    using Behavior = HomebrewMutationRecoveryBehavior;
    QTest::addColumn<int>("action");
    QTest::addColumn<QList<StepScript>>("steps");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("hookCalls");
    QTest::addColumn<std::optional<HomebrewMutationOutcome>>("ending");

    using Ending = std::optional<HomebrewMutationOutcome>;
    const Ending completed = HomebrewMutationOutcome::completed;
    const Ending recoveredRun = HomebrewMutationOutcome::recovered;
    const Ending none;
    const StepScript failing{exited(1, QStringLiteral("Error: boom")), std::nullopt};
    const StepScript succeeding{exited(0), std::nullopt};
    // Text that reports success with status 1: the case in which the coordinator refreshes and
    // asks accepts instead of failing at once.
    const StepScript upgradedThenFailed{exited(1, QStringLiteral("==> Upgrading acme\n\U0001F37A  acme was successfully upgraded!")),
                                        std::nullopt};
    const QString started = QStringLiteral("Cask.actionStarted");
    const QString recovered = QStringLiteral("Cask.actionRecovered");
    const QString failed = QStringLiteral("Cask.actionFailed");
    const QString holdsFirst = QStringLiteral("holds none");
    const QString holdsAgain = QStringLiteral("holds running");
    const QString refresh = QStringLiteral("refresh running");

    // With finishMutation a forgiven failure ends the whole sequence as recovered: the second step
    // is scripted but not run, so one process is counted and no Cask.installed is sent.
    QTest::newRow("forgiven, the operation ends")
        << int(CaskAction::installing) << QList<StepScript>{{failing.result, true, Behavior::finishMutation}, succeeding}
        << false << false << 1 << QStringList{started, recovered} << QStringList{holdsFirst, refresh} << recoveredRun;
    // With continueSequence the second step runs as well, and the outcome is completed, not
    // recovered. Cask.actionRecovered is sent for the forgiven step and Cask.repaired for the
    // whole, with a single refresh.
    QTest::newRow("forgiven, the sequence goes on")
        << int(CaskAction::repairing) << QList<StepScript>{{failing.result, true, Behavior::continueSequence}, succeeding}
        << false << false << 2 << QStringList{started, recovered, QStringLiteral("Cask.repaired")}
        << QStringList{holdsFirst, refresh} << completed;
    QTest::newRow("forgiven last step completes")
        << int(CaskAction::installing) << QList<StepScript>{{failing.result, true, Behavior::continueSequence}}
        << false << false << 1 << QStringList{started, recovered, QStringLiteral("Cask.installed")}
        << QStringList{holdsFirst, refresh} << completed;
    QTest::newRow("not forgiven")
        << int(CaskAction::installing) << QList<StepScript>{{failing.result, false, Behavior::continueSequence}, succeeding}
        << false << true << 1 << QStringList{started, failed} << QStringList{holdsFirst, holdsAgain} << none;
    // accepts is true here and still not asked: the output Error: boom does not report success, so
    // there is nothing to judge.
    QTest::newRow("no rule, no forgiveness")
        << int(CaskAction::installing) << QList<StepScript>{failing, succeeding} << true << true << 1
        << QStringList{started, failed} << QStringList{holdsFirst, holdsAgain} << none;
    // The refresh comes before the question, so accepts can judge by fresh data. A yes ends the
    // run as recovered without the second step.
    QTest::newRow("nonzero exit after success, judged done")
        << int(CaskAction::updating) << QList<StepScript>{upgradedThenFailed, succeeding} << true << false << 1
        << QStringList{started, recovered} << QStringList{holdsFirst, refresh, QStringLiteral("accepts running")} << recoveredRun;
    // A no falls back to the ordinary failure, after the refresh has already been made; holds is
    // then asked again, as for other failed steps.
    QTest::newRow("nonzero exit after success, judged not done")
        << int(CaskAction::updating) << QList<StepScript>{upgradedThenFailed} << false << true << 1
        << QStringList{started, failed} << QStringList{holdsFirst, refresh, QStringLiteral("accepts running"), holdsAgain} << none;
    // The same output and a yes waiting in accepts, yet it fails. A Homebrew update also sends no
    // Cask.actionStarted, so the failure is the one event expected.
    QTest::newRow("a Homebrew update is never judged")
        << int(CaskAction::updatingHomebrew) << QList<StepScript>{upgradedThenFailed} << true << true << 1
        << QStringList{failed} << QStringList{holdsFirst, holdsAgain} << none;
    // The last refresh sees failed: when brew says the cask is not installed, the failure is
    // stored first and the data read again after it.
    QTest::newRow("not installed refreshes after the failed state")
        << int(CaskAction::uninstalling)
        << QList<StepScript>{{exited(1, QStringLiteral("Error: Cask 'acme' is not installed.")), std::nullopt}}
        << false << true << 1 << QStringList{started, failed}
        << QStringList{holdsFirst, holdsAgain, QStringLiteral("refresh failed")} << none;
    // Status 15 with the signal flag looks like an interrupted run, but no cancel was asked for,
    // so it must not pass for a cancellation.
    QTest::newRow("a signal without a cancel is a failure")
        << int(CaskAction::installing) << QList<StepScript>{{{15, {}, true}, std::nullopt}} << false << true << 1
        << QStringList{started, failed} << QStringList{holdsFirst, holdsAgain} << none;
    QTest::newRow("status 0 is success however it ended")
        << int(CaskAction::installing) << QList<StepScript>{{{0, {}, true}, std::nullopt}} << false << false << 1
        << QStringList{started, QStringLiteral("Cask.installed")} << QStringList{holdsFirst, refresh} << completed;
}

void tst_HomebrewMutationCoordinator::stepEndings()
{
    QFETCH(int, action);
    QFETCH(QList<StepScript>, steps);
    QFETCH(bool, accepts);
    QFETCH(bool, fails);
    QFETCH(int, processes);
    QFETCH(QStringList, events);
    QFETCH(QStringList, hookCalls);
    QFETCH(std::optional<HomebrewMutationOutcome>, ending);

    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    hooks.accepts = accepts;
    // The steps are added below and all run the same upgrade command whatever the action, so the
    // differences between rows come from the columns alone.
    HomebrewMutationSequenceRequest sequence = request(static_cast<CaskAction>(action), QStringLiteral("acme"), {});
    int asked = 0;
    for (const StepScript& script : std::as_const(steps)) {
        HomebrewMutationStep made = step({QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("acme")});
        if (script.forgiven) {
            // The answer is copied into the rule; asked is captured by reference and so has to
            // outlive the run, which holds because runToEnd() returns after it.
            made.recoverIf = [answer = *script.forgiven, &asked] {
                ++asked;
                return answer;
            };
        }
        made.recoveryBehavior = script.behavior;
        sequence.steps.append(made);
        // Steps and runs are appended in pairs, so the executor's n-th call plays the result meant
        // for the n-th step.
        fixture.executor->script.append({{}, script.result});
    }

    const Outcome outcome = runToEnd(fixture, sequence, hooks);
    QCOMPARE(bool(outcome.error), fails);
    QCOMPARE(outcome.ending, ending);
    QCOMPARE(fixture.executor->records.size(), processes);
    QCOMPARE(eventNames(), events);
    QCOMPARE(hooks.calls, hookCalls);
    QCOMPARE(describe(fixture.store.state(QStringLiteral("acme"))), fails ? QStringLiteral("failed") : QStringLiteral("none"));
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
    if (fails) {
        const std::optional<LocalHomebrewError> error = outcome.errorAs<LocalHomebrewError>();
        QVERIFY(error && error->commandFailure());
        const std::optional<CaskOperationFailure> failure = failureOf(fixture.store.state(QStringLiteral("acme")));
        QVERIFY(failure);
        QCOMPARE(failure->title, static_cast<CaskAction>(action) == CaskAction::updatingHomebrew
                                     ? std::optional<QString>(QStringLiteral("Homebrew Update Failed"))
                                     : std::nullopt);
        QCOMPARE(eventData(QStringLiteral("Cask.actionFailed")).value(QStringLiteral("failureClass")).toString(),
                 rawValue(error->commandFailure()->kind));
    }
    // A rule is asked only about a failed run of brew.
    QCOMPARE(asked, int(std::count_if(steps.cbegin(), steps.cbegin() + processes, [](const StepScript& script) {
                 // Counts just the steps that ran. In the row where the sequence goes on, two
                 // processes ran, but the second step has no rule, so one question is expected.
                 return script.forgiven && script.result.terminationStatus != 0;
             })));
}

// Each row is a way for brew to end after a cancel was asked for. The request alone does not
// decide: an interrupt counts as cancelled, a failure of brew's own stays a failure, and status 0
// is a completed install.
void tst_HomebrewMutationCoordinator::cancel_data()
{
    QTest::addColumn<BrewProcessResult>("ending");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<std::optional<HomebrewMutationOutcome>>("outcome");

    const QStringList started{QStringLiteral("Cask.actionStarted")};
    const std::optional<HomebrewMutationOutcome> cancelled = HomebrewMutationOutcome::cancelled;
    QTest::newRow("the interrupt ends brew") << BrewProcessResult{2, {}, true} << false << started << cancelled;
    // 130 is the shell convention for an end by interrupt, 128 plus signal 2. It arrives as an
    // ordinary exit, so the signal flag is false, and has to count as cancelled too.
    QTest::newRow("brew exits 130 on the interrupt") << BrewProcessResult{130, {}, false} << false << started
                                                     << cancelled;
    QTest::newRow("brew fails of its own") << BrewProcessResult{1, QStringLiteral("Error: boom"), false} << true
                                           << QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.actionFailed")}
                                           << std::optional<HomebrewMutationOutcome>();
    QTest::newRow("brew finishes regardless") << BrewProcessResult{0, {}, false} << false
                                              << QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.installed")}
                                              << std::optional(HomebrewMutationOutcome::completed);
}

// Cancels a held run in the two steps of the Cancel control: first the executor, then the store.
// Everything up to the wait for done expects the run not to have resumed, because its end would
// take the running state away.
void tst_HomebrewMutationCoordinator::cancel()
{
    QFETCH(BrewProcessResult, ending);
    QFETCH(bool, fails);
    QFETCH(QStringList, events);
    QFETCH(std::optional<HomebrewMutationOutcome>, outcome);

    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    ScriptedExecutor::Run held;
    held.holds = true;
    held.afterCancel = ending;
    fixture.executor->script = {held};
    Outcome run;
    start(fixture.coordinator, install(), hooks.make(), run);
    QTRY_VERIFY(fixture.executor->isHolding());
    QVERIFY(running(fixture.store.state(QStringLiteral("acme")))->canCancel);

    // What the Cancel control does.
    QVERIFY(fixture.coordinator.commandExecutor().cancel(QStringLiteral("acme")));
    fixture.store.apply(CaskOperationEvent::requestCancellation(), QStringLiteral("acme"));
    QCOMPARE(running(fixture.store.state(QStringLiteral("acme")))->progress.phase, CaskOperationPhase::canceling);
    // Late output does not undo it.
    fixture.coordinator.applyProgressUpdate({CaskOperationPhase::performing, std::nullopt, std::nullopt, std::nullopt},
                                            QStringLiteral("acme"));
    QCOMPARE(running(fixture.store.state(QStringLiteral("acme")))->progress.phase, CaskOperationPhase::canceling);

    QTRY_VERIFY(run.done);
    QCOMPARE(bool(run.error), fails);
    QVERIFY(!run.errorAs<CancellationError>());
    QCOMPARE(run.ending, outcome);
    QCOMPARE(eventNames(), events);
    QCOMPARE(describe(fixture.store.state(QStringLiteral("acme"))), fails ? QStringLiteral("failed") : QStringLiteral("none"));
    // Index 0 is the question before the start. A failure then asks holds again, while a cancel or
    // a success refreshes.
    QCOMPARE(hooks.calls.value(1), fails ? QStringLiteral("holds running") : QStringLiteral("refresh running"));
    if (fails) {
        // The report of a failure during a cancel carries an extra tag, so it can be told from one
        // that came unprompted.
        QCOMPARE(client().sentEvents().size(), 1);
        QCOMPARE(client().sentEvents().constFirst().tags.value(QStringLiteral("brew.cancellation_requested")),
                 QStringLiteral("true"));
    }
}

// The cancellation is set before the run begins. A CancellationError, as the executor throws for
// it, must not reach the caller: the run ends as cancelled and, having started, still refreshes,
// clears the state and leaves no askpass script.
void tst_HomebrewMutationCoordinator::cancelledBeforeLaunch()
{
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    TaskCancellation cancellation;
    cancellation.cancel();
    const Outcome outcome = runToEnd(fixture, install(), hooks, cancellation);
    QCOMPARE(outcome.ending, HomebrewMutationOutcome::cancelled);
    QCOMPARE(fixture.store.state(QStringLiteral("acme")), std::nullopt);
    QCOMPARE(hooks.calls, (QStringList{QStringLiteral("holds none"), QStringLiteral("refresh running")}));
    QCOMPARE(eventNames(), QStringList{QStringLiteral("Cask.actionStarted")});
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
}

// Here the failure kind is not given but has to be read from brew's output, so each row covers the
// way from text to recoveries.
void tst_HomebrewMutationCoordinator::failureOffersRecoveries_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<CaskRecoveryAction>>("recoveries");

    QTest::newRow("an app in the way of an install")
        << QStringList{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("acme")}
        << QStringLiteral("Error: It seems there is already an App at '/Applications/Acme.app'.") << false
        << int(CaskOperationFailure::Kind::brewCommand)
        << QList<CaskRecoveryAction>{CaskRecoveryAction::adoptExisting, CaskRecoveryAction::replaceWithHomebrew};
    QTest::newRow("App Management refused")
        << QStringList{QStringLiteral("upgrade"), QStringLiteral("--cask"), QStringLiteral("acme")}
        << QStringLiteral("Error: Tarnova does not have App Management permissions.") << true
        << int(CaskOperationFailure::Kind::appManagementDenied)
        << QList<CaskRecoveryAction>{CaskRecoveryAction::repairAndReinstall, CaskRecoveryAction::openAppManagementSettings};
}

void tst_HomebrewMutationCoordinator::failureOffersRecoveries()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(bool, holds);
    QFETCH(int, kind);
    QFETCH(QList<CaskRecoveryAction>, recoveries);

    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    hooks.holds = holds;
    fixture.executor->script = {{{}, exited(1, output)}};
    // The action stays installing in both rows, even for the upgrade command. The recoveries
    // follow the arguments of the failed step: the second row gets its repair because it ran
    // upgrade.
    const Outcome outcome = runToEnd(fixture, request(CaskAction::installing, QStringLiteral("acme"), {step(arguments)}), hooks);
    const std::optional<LocalHomebrewError> error = outcome.errorAs<LocalHomebrewError>();
    QVERIFY(error);
    const std::optional<CaskOperationFailure> failure = failureOf(fixture.store.state(QStringLiteral("acme")));
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), kind);
    QCOMPARE(failure->orderedRecoveries(), recoveries);
    QCOMPARE(failure->message, error->errorDescription());
    QCOMPARE(failure->title, std::nullopt);
    QCOMPARE(error->commandFailure()->diagnostic, output);
    QCOMPARE(error->commandFailure()->arguments, arguments);
}

// No process starts, so there is no status or output to classify. The launch error reaches the
// caller as it is, offers no recovery and leaves failureClass out of the event, but is still sent
// as a crash report.
void tst_HomebrewMutationCoordinator::launchFailure()
{
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    ScriptedExecutor::Run unlaunchable;
    unlaunchable.launchFails = true;
    fixture.executor->script = {unlaunchable};
    const Outcome outcome = runToEnd(fixture, install(), hooks);
    QVERIFY(outcome.errorAs<ProcessLaunchError>());
    const std::optional<CaskOperationFailure> failure = failureOf(fixture.store.state(QStringLiteral("acme")));
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::brewCommand);
    QCOMPARE(failure->message, localizedDescription(*outcome.errorAs<ProcessLaunchError>()));
    QVERIFY(failure->recoveries.isEmpty());
    QVERIFY(!eventData(QStringLiteral("Cask.actionFailed")).contains(QStringLiteral("failureClass")));
    QCOMPARE(client().sentEvents().size(), 1);
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
}

// Shows the precedence of three layers: the process environment at the bottom, the step's
// overrides above it, the coordinator's own values on top. TARNOVA_REPLACED_VARIABLE goes from the
// process value to the step value, while the step's HOMEBREW_NO_ASK of 0 comes out as 1 and its
// SUDO_ASKPASS gives way to the real script.
void tst_HomebrewMutationCoordinator::environmentLayers()
{
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    qputenv("TARNOVA_PROCESS_VARIABLE", "from the process");
    qputenv("TARNOVA_REPLACED_VARIABLE", "from the process");
    HomebrewMutationSequenceRequest layered = install();
    layered.steps[0].environmentOverrides = {{QStringLiteral("HOMEBREW_NO_ASK"), QStringLiteral("0")},
                                             {QStringLiteral("SUDO_ASKPASS"), QStringLiteral("/elsewhere")},
                                             {QStringLiteral("TARNOVA_REPLACED_VARIABLE"), QStringLiteral("from the step")}};
    const Outcome outcome = runToEnd(fixture, layered, hooks);
    // Unset before the first check, because a failed check returns from the test and would leave
    // the variables to the tests that follow.
    qunsetenv("TARNOVA_PROCESS_VARIABLE");
    qunsetenv("TARNOVA_REPLACED_VARIABLE");
    QVERIFY(!outcome.error);

    const BrewEnvironment environment = fixture.executor->records.value(0).request.environment;
    QCOMPARE(environment.value(QStringLiteral("TARNOVA_PROCESS_VARIABLE")), QStringLiteral("from the process"));
    QCOMPARE(environment.value(QStringLiteral("TARNOVA_REPLACED_VARIABLE")), QStringLiteral("from the step"));
    QCOMPARE(environment.value(QStringLiteral("PATH")), qEnvironmentVariable("PATH"));
    QCOMPARE(environment.value(QStringLiteral("HOMEBREW_NO_ASK")), QStringLiteral("1"));
    QVERIFY(environment.value(QStringLiteral("SUDO_ASKPASS")).startsWith(fixture.askpassFolder + u'/'));
    QVERIFY(fixture.executor->records.value(0).askpassScriptExisted);
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
}

// A failure while preparing a step, before the executor is called. It must end like a failed
// command, with a failed state, an event and a crash report, rather than run brew without a
// script.
void tst_HomebrewMutationCoordinator::askpassUnavailable()
{
    Fixture fixture;
    // A folder that cannot be made: a file stands where its parent should be.
    QFile blocker(fixture.askpassDir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fixture.askpassFolder = blocker.fileName() + QStringLiteral("/scripts");
    Hooks hooks(fixture.store, QStringLiteral("acme"));

    const Outcome outcome = runToEnd(fixture, install(), hooks);
    const std::optional<LocalHomebrewError> error = outcome.errorAs<LocalHomebrewError>();
    QVERIFY(error);
    QCOMPARE(error->value(), LocalHomebrewError::Case(LocalHomebrewError::AskpassUnavailable{
                                 AskpassFailureStage::directory, HomebrewFailureKind::askpassUnavailable}));
    QVERIFY(fixture.executor->records.isEmpty());
    QCOMPARE(failureOf(fixture.store.state(QStringLiteral("acme")))->kind, CaskOperationFailure::Kind::brewCommand);
    QCOMPARE(eventData(QStringLiteral("Cask.actionFailed")).value(QStringLiteral("failureClass")).toString(),
             QStringLiteral("askpass-unavailable"));
    QCOMPARE(client().sentEvents().size(), 1);
}

// A marker without output is enough for sudoDeclined; without the marker, sudo's own message leads
// to askpassUnavailable. So the marker is what separates a refusal by the user from a password
// that was missing for another reason.
void tst_HomebrewMutationCoordinator::askpassPromptCancelled_data()
{
    QTest::addColumn<bool>("promptCancelled");
    QTest::addColumn<QString>("output");
    QTest::addColumn<HomebrewFailureKind>("kind");
    QTest::newRow("the user cancelled the prompt") << true << QString() << HomebrewFailureKind::sudoDeclined;
    QTest::newRow("sudo found no password without a cancel")
        << false << QStringLiteral("sudo: a password is required") << HomebrewFailureKind::askpassUnavailable;
}

void tst_HomebrewMutationCoordinator::askpassPromptCancelled()
{
    QFETCH(bool, promptCancelled);
    QFETCH(QString, output);
    QFETCH(HomebrewFailureKind, kind);
    Fixture fixture;
    Hooks hooks(fixture.store, QStringLiteral("acme"));
    ScriptedExecutor::Run run;
    run.result = exited(1, output);
    run.promptCancelled = promptCancelled;
    fixture.executor->script = {run};
    const Outcome outcome = runToEnd(fixture, install(), hooks);
    const std::optional<LocalHomebrewError> error = outcome.errorAs<LocalHomebrewError>();
    QVERIFY(error && error->commandFailure());
    QCOMPARE(error->commandFailure()->kind, kind);
    // The marker goes with its script.
    QCOMPARE(fixture.askpassLeftovers(), QStringList());
}

// Each row gives a state, one parsed update and the state expected after it. An update can leave
// out the phase, the counts or the size, and the merge decides which old values survive.
void tst_HomebrewMutationCoordinator::progressMerge_data()
{
    QTest::addColumn<std::optional<CaskOperationState>>("initial");
    QTest::addColumn<BrewOutputProgressUpdate>("update");
    QTest::addColumn<std::optional<CaskOperationState>>("expected");

    const auto progress = [](CaskOperationPhase phase, std::optional<qint64> done, std::optional<qint64> total) {
        return CaskOperationProgress{QStringLiteral("acme"), QStringLiteral("Acme Editor"), CaskAction::installing,
                                     phase, done, total};
    };
    // The last value of running() is the cancellation request, false for the states made here; the
    // row with a requested cancel is written out in full.
    const auto runningAt = [&](CaskOperationPhase phase, std::optional<qint64> done, std::optional<qint64> total,
                               bool canCancel = true) {
        return std::optional<CaskOperationState>(CaskOperationState::running(progress(phase, done, total), canCancel, false));
    };
    const auto update = [](std::optional<CaskOperationPhase> phase, std::optional<BrewProgressParser::ByteCounts> bytes,
                           std::optional<qint64> size = std::nullopt) {
        return BrewOutputProgressUpdate{phase, bytes, std::nullopt, size};
    };
    using Phase = CaskOperationPhase;
    using Bytes = BrewProgressParser::ByteCounts;

    QTest::newRow("byte counts mean downloading")
        << runningAt(Phase::preparing, {}, {}) << update(Phase::downloading, Bytes{5, 10})
        << runningAt(Phase::downloading, 5, 10);
    // checkingDownload marks a new file: 5 of 10 belonged to the one before and must not be shown
    // for it.
    QTest::newRow("a new download forgets the old counts")
        << runningAt(Phase::downloading, 5, 10) << update(Phase::checkingDownload, {})
        << runningAt(Phase::checkingDownload, {}, {});
    QTest::newRow("a download of unknown size keeps the counts")
        << runningAt(Phase::downloading, 5, 10) << update(Phase::downloading, {})
        << runningAt(Phase::downloading, 5, 10);
    // The size alone gives both numbers: 1234 done of 1234.
    QTest::newRow("a cached file counts as downloaded")
        << runningAt(Phase::checkingDownload, {}, {}) << update(Phase::usingCachedDownload, {}, 1234)
        << runningAt(Phase::usingCachedDownload, 1234, 1234);
    // Without a size the counts are cleared, and the 5 of 10 in the update are not taken over
    // either.
    QTest::newRow("a cached file of unknown size")
        << runningAt(Phase::downloading, 5, 10) << update(Phase::usingCachedDownload, Bytes{5, 10})
        << runningAt(Phase::usingCachedDownload, {}, {});
    // Once brew performs the install, canCancel turns false, while the counts stay in view.
    QTest::newRow("performing takes the Cancel control away")
        << runningAt(Phase::verifying, 10, 10) << update(Phase::performing, Bytes{10, 10})
        << runningAt(Phase::performing, 10, 10, false);
    QTest::newRow("an empty parse changes nothing")
        << runningAt(Phase::verifying, 10, 10) << update({}, {}) << runningAt(Phase::verifying, 10, 10);
    // Neither the phase nor the sixth byte gets in: the state stays canceling at 5 of 10.
    QTest::newRow("a requested cancel stays")
        << std::optional<CaskOperationState>(CaskOperationState::running(progress(Phase::canceling, 5, 10), false, true))
        << update(Phase::performing, Bytes{6, 10})
        << std::optional<CaskOperationState>(CaskOperationState::running(progress(Phase::canceling, 5, 10), false, true));
    const CaskOperationFailure failure{CaskOperationFailure::Kind::brewCommand, QStringLiteral("boom"), std::nullopt, {}};
    // An update that comes after the end must not bring the cask back to running; the next row
    // checks the same with no state at all.
    QTest::newRow("a failed cask stays failed")
        << std::optional<CaskOperationState>(CaskOperationState::failed(failure)) << update(Phase::downloading, Bytes{1, 2})
        << std::optional<CaskOperationState>(CaskOperationState::failed(failure));
    QTest::newRow("a finished cask stays finished")
        << std::optional<CaskOperationState>() << update(Phase::downloading, Bytes{1, 2}) << std::optional<CaskOperationState>();
}

void tst_HomebrewMutationCoordinator::progressMerge()
{
    QFETCH(std::optional<CaskOperationState>, initial);
    QFETCH(BrewOutputProgressUpdate, update);
    QFETCH(std::optional<CaskOperationState>, expected);
    Fixture fixture;
    if (initial) {
        // The store takes events, not states, so the initial state is rebuilt from them. A state
        // with a requested cancel has canCancel false in the end, but is started as cancellable,
        // and the request that follows turns it into the state wanted.
        if (const auto* state = initial->asRunning()) {
            fixture.store.apply(CaskOperationEvent::start(state->progress, state->canCancel || state->cancellationRequested),
                                QStringLiteral("acme"));
            if (state->cancellationRequested)
                fixture.store.apply(CaskOperationEvent::requestCancellation(), QStringLiteral("acme"));
        } else {
            fixture.store.apply(CaskOperationEvent::fail(std::get<CaskOperationState::Failed>(initial->value).failure),
                                QStringLiteral("acme"));
        }
    }
    fixture.coordinator.applyProgressUpdate(update, QStringLiteral("acme"));
    QCOMPARE(fixture.store.state(QStringLiteral("acme")), expected);
}

// The answer depends on the type of error and its failure kind, and for a version mismatch also on
// the action and the adoption plan. captured says whether a crash report is expected.
void tst_HomebrewMutationCoordinator::captureFilter_data()
{
    QTest::addColumn<std::shared_ptr<std::exception>>("error");
    QTest::addColumn<int>("action");
    QTest::addColumn<std::optional<CaskAdoptionVersionRelationship>>("relationship");
    QTest::addColumn<bool>("captured");

    const auto failed = [](HomebrewFailureKind kind) {
        return std::make_shared<LocalHomebrewError>(
            LocalHomebrewError::brewCommandFailed({{QStringLiteral("install")}, 1, {}, kind}));
    };
    const auto askpass = [](HomebrewFailureKind kind) {
        return std::make_shared<LocalHomebrewError>(LocalHomebrewError::askpassUnavailable(AskpassFailureStage::script, kind));
    };
    const int install = int(CaskAction::installing);
    const int adopt = int(CaskAction::adopting);
    using Relationship = std::optional<CaskAdoptionVersionRelationship>;

    QTest::newRow("another error") << std::shared_ptr<std::exception>(std::make_shared<ProcessLaunchError>(ENOENT, brewPath))
                                   << install << Relationship() << true;
    QTest::newRow("no app bundle") << std::shared_ptr<std::exception>(
        std::make_shared<LocalHomebrewError>(LocalHomebrewError::appBundleNotFound(QStringLiteral("acme"))))
                                   << install << Relationship() << true;
    QTest::newRow("no brew") << std::shared_ptr<std::exception>(
        std::make_shared<LocalHomebrewError>(LocalHomebrewError::brewBinaryNotFound()))
                             << install << Relationship() << false;
    QTest::newRow("brew of the other architecture") << std::shared_ptr<std::exception>(
        std::make_shared<LocalHomebrewError>(LocalHomebrewError::incompatibleBrewPath()))
                                                    << install << Relationship() << true;
    QTest::newRow("askpass: full disk") << std::shared_ptr<std::exception>(askpass(HomebrewFailureKind::storageFull))
                                        << install << Relationship() << false;
    // The same kind gives different answers by where it arose: sudoDeclined is captured when it
    // comes with an unavailable askpass script, but not when a brew command ended with it.
    QTest::newRow("askpass: declined") << std::shared_ptr<std::exception>(askpass(HomebrewFailureKind::sudoDeclined))
                                       << install << Relationship() << true;
    QTest::newRow("askpass: unavailable") << std::shared_ptr<std::exception>(askpass(HomebrewFailureKind::askpassUnavailable))
                                          << install << Relationship() << true;
    // None of these kinds is captured when a brew command fails with it. The row name comes from
    // the kind, so a failed row names it.
    for (HomebrewFailureKind kind :
         {HomebrewFailureKind::checksumMismatch, HomebrewFailureKind::dmgReadOnly,
          HomebrewFailureKind::homebrewRuntimeIncompatible, HomebrewFailureKind::networkFailure,
          HomebrewFailureKind::platformUnsupported, HomebrewFailureKind::quarantineInvalid,
          HomebrewFailureKind::requireSHAPolicy, HomebrewFailureKind::storageFull, HomebrewFailureKind::sudoDeclined,
          HomebrewFailureKind::sudoNotAdmin, HomebrewFailureKind::sudoPolicyDenied}) {
        QTest::addRow("step: %s", qPrintable(rawValue(kind)))
            << std::shared_ptr<std::exception>(failed(kind)) << install << Relationship() << false;
    }
    QTest::newRow("step: wrong password") << std::shared_ptr<std::exception>(failed(HomebrewFailureKind::sudoWrongPassword))
                                          << install << Relationship() << true;
    QTest::newRow("step: unknown") << std::shared_ptr<std::exception>(failed(HomebrewFailureKind::unknown)) << install
                                   << Relationship() << true;
    // One error shared by the rows below, so that only the action and the relationship change
    // between them. For an adoption, newer and older are captured, same and unknown are not.
    const auto mismatch = std::shared_ptr<std::exception>(failed(HomebrewFailureKind::adoptVersionMismatch));
    QTest::newRow("version mismatch, Homebrew newer") << mismatch << adopt
                                                      << Relationship(CaskAdoptionVersionRelationship::homebrewNewer) << true;
    QTest::newRow("version mismatch, Homebrew older") << mismatch << adopt
                                                      << Relationship(CaskAdoptionVersionRelationship::homebrewOlder) << true;
    QTest::newRow("version mismatch, same version") << mismatch << adopt
                                                    << Relationship(CaskAdoptionVersionRelationship::same) << false;
    QTest::newRow("version mismatch, unknown versions") << mismatch << adopt
                                                        << Relationship(CaskAdoptionVersionRelationship::unknown) << false;
    QTest::newRow("version mismatch without a plan") << mismatch << adopt << Relationship() << true;
    // The same relationship that suppresses the report for an adoption does not count in a
    // Homebrew update.
    QTest::newRow("version mismatch in a Homebrew update")
        << mismatch << int(CaskAction::updatingHomebrew) << Relationship(CaskAdoptionVersionRelationship::same) << true;
}

void tst_HomebrewMutationCoordinator::captureFilter()
{
    QFETCH(std::shared_ptr<std::exception>, error);
    QFETCH(int, action);
    QFETCH(std::optional<CaskAdoptionVersionRelationship>, relationship);
    QFETCH(bool, captured);
    HomebrewMutationContext context;
    // Only the relationship is under test; the other plan values stay fixed. An empty relationship
    // leaves the context without a plan.
    if (relationship)
        context.adoptionPlan = CaskAdoptionPlan{CaskAdoptionArtifact::applicationBundle, *relationship,
                                                CaskAdoptionOperation::adopt, CaskAdoptionExecution::adoptApplication,
                                                std::nullopt, QStringLiteral("1.0"), std::nullopt};
    QCOMPARE(HomebrewMutationCoordinator::shouldCaptureFailure(*error, static_cast<CaskAction>(action), context), captured);
}

// The tags combine the request, its context and the live state in the store. The first comparison
// is made with no state, the second with a running one, which adds nothing; a requested cancel
// then adds one tag.
void tst_HomebrewMutationCoordinator::crashReportTags()
{
    Fixture fixture;
    HomebrewMutationSequenceRequest adoption = request(CaskAction::updatingHomebrew, QStringLiteral("acme"), {});
    adoption.origin = CaskActionOrigin::repair;
    adoption.context.adoptionPlan = CaskAdoptionPlan{CaskAdoptionArtifact::packageInstaller,
                                                     CaskAdoptionVersionRelationship::homebrewOlder,
                                                     CaskAdoptionOperation::downgradeAndAdopt,
                                                     CaskAdoptionExecution::replacePackage, QStringLiteral("2.0"),
                                                     QStringLiteral("1.0"), std::nullopt};
    // No permission evidence is set in the context, so its tag is absent instead of empty.
    StringDictionary expected{{QStringLiteral("brew.action"), QStringLiteral("updating-homebrew")},
                              {QStringLiteral("brew.cask"), QStringLiteral("acme")},
                              {QStringLiteral("brew.origin"), QStringLiteral("repair")},
                              {QStringLiteral("brew.adoption_relationship"), QStringLiteral("homebrew-older")},
                              {QStringLiteral("brew.adoption_execution"), QStringLiteral("replace-package")}};
    QCOMPARE(fixture.coordinator.crashReportTags(adoption), expected);

    const CaskOperationProgress progress{QStringLiteral("acme"), QStringLiteral("Acme"), CaskAction::updatingHomebrew,
                                         CaskOperationPhase::performing, {}, {}};
    fixture.store.apply(CaskOperationEvent::start(progress, true), QStringLiteral("acme"));
    QCOMPARE(fixture.coordinator.crashReportTags(adoption), expected);
    fixture.store.apply(CaskOperationEvent::requestCancellation(), QStringLiteral("acme"));
    expected.insert(QStringLiteral("brew.cancellation_requested"), QStringLiteral("true"));
    QCOMPARE(fixture.coordinator.crashReportTags(adoption), expected);
}

// Evidence counts only together with a plan: alone it gives no tags, and with a plan it adds a
// third.
void tst_HomebrewMutationCoordinator::contextTags_data()
{
    QTest::addColumn<HomebrewMutationContext>("context");
    QTest::addColumn<StringDictionary>("tags");
    const CaskAdoptionPlan plan{CaskAdoptionArtifact::applicationBundle, CaskAdoptionVersionRelationship::homebrewNewer,
                                CaskAdoptionOperation::updateAndAdopt, CaskAdoptionExecution::adoptApplication,
                                QStringLiteral("1.0"), QStringLiteral("2.0"), std::nullopt};
    QTest::newRow("evidence without a plan")
        << HomebrewMutationContext{std::nullopt, AppManagementPermission::Evidence::target} << StringDictionary();
    QTest::newRow("a plan without evidence")
        << HomebrewMutationContext{plan, std::nullopt}
        << StringDictionary{{QStringLiteral("brew.adoption_relationship"), QStringLiteral("homebrew-newer")},
                            {QStringLiteral("brew.adoption_execution"), QStringLiteral("adopt-application")}};
    QTest::newRow("a plan with evidence")
        << HomebrewMutationContext{plan, AppManagementPermission::Evidence::unverified}
        << StringDictionary{{QStringLiteral("brew.adoption_relationship"), QStringLiteral("homebrew-newer")},
                            {QStringLiteral("brew.adoption_execution"), QStringLiteral("adopt-application")},
                            {QStringLiteral("brew.permission_evidence"), QStringLiteral("unverified")}};
}

void tst_HomebrewMutationCoordinator::contextTags()
{
    QFETCH(HomebrewMutationContext, context);
    QFETCH(StringDictionary, tags);
    QCOMPARE(context.crashReportTags(), tags);
}

namespace {

// The live chain over a fake `brew` printing real output.
struct LiveFixture {
    // Puts two lines ahead of the script given: they write the process id and the environment to
    // files, from which the tests read what the process was started with. The shell expands
    // $FAKE_BREW_DIR when the script runs, not C++.
    explicit LiveFixture(const QString& brewScript)
        : brew(fake.writeBrew("echo $$ > \"$FAKE_BREW_DIR/brew.pid\"\nenv > \"$FAKE_BREW_DIR/env\"\n"
                              + brewScript.toUtf8())),
          executor(std::make_shared<SystemHomebrewCommandExecutor>()),
          coordinator(&store, executor, [this] { return std::optional<QString>(brew); },
                      [this](QString token) { return writeAskpassScript(token, askpassDir.path(), QStringLiteral("/usr/bin/true")); },
                      nullptr, nullptr)
    {
        sweeper.addFromFile(fake.filePath(QStringLiteral("brew.pid")));
    }

    QStringList environment() const
    {
        QFile file(fake.filePath(QStringLiteral("env")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList();
    }

    // The order is needed in both directions: fake must exist before brew is written through it,
    // and the coordinator goes away first, before the store, executor and folder it uses.
    ProcessSweeper sweeper;
    FakeBrewBuilder fake;
    QString brew;
    QTemporaryDir askpassDir;
    CaskOperationStore store;
    std::shared_ptr<SystemHomebrewCommandExecutor> executor;
    HomebrewMutationCoordinator coordinator;
};

// Keeps a failing test from leaving while its run still goes on.
struct AwaitRunEnd {
    // Declare the guard after the outcome and the fixture, so that its destructor runs before
    // theirs: a failed check returns early, and the run still writes to both. The wait ends after
    // 30 seconds at most, and its result is ignored.
    const Outcome& outcome;
    ~AwaitRunEnd() { (void)QTest::qWaitFor([this] { return outcome.done; }, 30000); }
};

} // namespace

void tst_HomebrewMutationCoordinator::realBrewRun()
{
    // After printing, the script blocks on the gate file until the test releases it, which leaves
    // time to look at the running state.
    LiveFixture live(QStringLiteral("cat \"$FAKE_BREW_DIR/transcript\"\n"
                                    "read go < \"$FAKE_BREW_DIR/gate\"\n"));
    live.fake.writeFile(QStringLiteral("transcript"),
                        readFixture(QStringLiteral("homebrew/progress/install-terminal-progress-format.txt")));
    FifoGate gate(live.fake.filePath(QStringLiteral("gate")));
    Hooks hooks(live.store, QStringLiteral("acme-editor"));
    Outcome outcome;
    AwaitRunEnd awaitRunEnd{outcome};
    start(live.coordinator, install(QStringLiteral("acme-editor")), hooks.make(), outcome);

    // The install line is parsed at once, with the download's counts still in view.
    const auto state = [&] { return running(live.store.state(QStringLiteral("acme-editor"))); };
    QTRY_VERIFY(state() && state()->progress.phase == CaskOperationPhase::performing);
    QCOMPARE(state()->progress.completedBytes, 45'600'000);
    QCOMPARE(state()->progress.totalBytes, 45'600'000);
    QVERIFY(!state()->canCancel);
    gate.release();
    QTRY_VERIFY(outcome.done);
    QCOMPARE(outcome.ending, HomebrewMutationOutcome::completed);
    QCOMPARE(live.store.state(QStringLiteral("acme-editor")), std::nullopt);
    QCOMPARE(eventNames(), (QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.installed")}));

    const QStringList environment = live.environment();
    QVERIFY(environment.contains(QStringLiteral("HOMEBREW_NO_ASK=1")));
    QVERIFY(environment.contains(QStringLiteral("TERM=xterm-256color")));
    // Takes the value by cutting off SUDO_ASKPASS=, which is 13 characters. The path is read from
    // the process's own environment, so it proves what brew was given.
    const QString askpass = environment.filter(QStringLiteral("SUDO_ASKPASS=")).value(0).mid(13);
    QCOMPARE(QFileInfo(askpass).path(), live.askpassDir.path());
    QVERIFY(!QFile::exists(askpass));
    QTRY_VERIFY(processIsGone(readProcessIdentifier(live.fake.filePath(QStringLiteral("brew.pid")))));
}

void tst_HomebrewMutationCoordinator::realBrewFailure()
{
    // Prints the text of a failed download and ends with 1. The first line of the output must
    // still be in the diagnostic, as the check with startsWith shows.
    LiveFixture live(QStringLiteral("cat \"$FAKE_BREW_DIR/transcript\"\nexit 1\n"));
    live.fake.writeFile(QStringLiteral("transcript"), readFixture(QStringLiteral("homebrew/install-download-failed-404.txt")));
    Hooks hooks(live.store, QStringLiteral("bambu-studio"));
    Outcome outcome;
    AwaitRunEnd awaitRunEnd{outcome};
    start(live.coordinator, install(QStringLiteral("bambu-studio")), hooks.make(), outcome);
    QTRY_VERIFY(outcome.done);

    const std::optional<LocalHomebrewError> error = outcome.errorAs<LocalHomebrewError>();
    QVERIFY(error && error->commandFailure());
    QCOMPARE(error->commandFailure()->kind, HomebrewFailureKind::downloadBroken);
    QCOMPARE(error->commandFailure()->exitCode, 1);
    QVERIFY(error->commandFailure()->diagnostic.startsWith(QStringLiteral("==> Fetching downloads for: bambu-studio")));
    const std::optional<CaskOperationFailure> failure = failureOf(live.store.state(QStringLiteral("bambu-studio")));
    QVERIFY(failure);
    QCOMPARE(failure->message, error->errorDescription());
    QCOMPARE(QDir(live.askpassDir.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(eventData(QStringLiteral("Cask.actionFailed")).value(QStringLiteral("failureClass")).toString(),
             QStringLiteral("download-broken"));
}

// The background sleep plays a child of brew. A shell without job control starts background
// commands with the interrupt ignored, so env sets it back to the default; else sleep would not
// react to it. The shell sits in wait, which a trapped signal cuts short, so the trap can run at
// once.
void tst_HomebrewMutationCoordinator::realBrewCancel()
{
    // brew traps the interrupt and leaves with 130, as the real one does.
    LiveFixture live(QStringLiteral("trap 'exit 130' INT\n"
                                    "echo '==> Fetching downloads for: acme-editor'\n"
                                    "env --default-signal=INT sleep 1000 &\n"
                                    "echo $! > \"$FAKE_BREW_DIR/sleep.pid\"\n"
                                    "wait $!\n"));
    live.sweeper.addFromFile(live.fake.filePath(QStringLiteral("sleep.pid")));
    Hooks hooks(live.store, QStringLiteral("acme-editor"));
    Outcome outcome;
    AwaitRunEnd awaitRunEnd{outcome};
    start(live.coordinator, install(QStringLiteral("acme-editor")), hooks.make(), outcome);

    // Both waits come before the cancel: the executor must have a running process under this token
    // to interrupt, and the store must already show the run as cancellable.
    QTRY_VERIFY(live.executor->runningProcess(QStringLiteral("acme-editor")));
    QTRY_VERIFY(running(live.store.state(QStringLiteral("acme-editor")))->canCancel);
    QVERIFY(live.executor->cancel(QStringLiteral("acme-editor")));
    live.store.apply(CaskOperationEvent::requestCancellation(), QStringLiteral("acme-editor"));
    QTRY_VERIFY(outcome.done);
    QCOMPARE(outcome.ending, HomebrewMutationOutcome::cancelled);
    QCOMPARE(live.store.state(QStringLiteral("acme-editor")), std::nullopt);
    QCOMPARE(eventNames(), QStringList{QStringLiteral("Cask.actionStarted")});
    QCOMPARE(hooks.calls, (QStringList{QStringLiteral("holds none"), QStringLiteral("refresh running")}));
    // Both the shell and its child have to be gone, so the cancel must have reached sleep as well
    // and not just brew.
    QTRY_VERIFY(processIsGone(readProcessIdentifier(live.fake.filePath(QStringLiteral("brew.pid")))));
    QTRY_VERIFY(processIsGone(readProcessIdentifier(live.fake.filePath(QStringLiteral("sleep.pid")))));
}

QTEST_GUILESS_MAIN(tst_HomebrewMutationCoordinator)
#include "tst_HomebrewMutationCoordinator.moc"
