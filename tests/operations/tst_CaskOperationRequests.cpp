/*
 * Runs the service's cask operations against a recording runner and checks the processes they
 * start, the state they leave in the operation store and the analytics events they send. Each test
 * builds a harness, starts the service and waits for its tasks. The runner's answer callback plays
 * Homebrew: it picks exit status and output, changes the disk as a command would, and can read the
 * store while an operation is under way. One analytics trail serves all tests and is emptied
 * before each, so events are counted from zero.
 */
#include "ServiceHarness.h"

#include "homebrew/ApplicationLaunching.h"
#include "homebrew/HomebrewToken.h"

#include "AnalyticsTrail.h"
#include "FakeBrew.h"
#include "TestSupport.h"

#include <QSignalSpy>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// Stands for a service call in a table row, since a row can hold a value but not a call with its
// own arguments. runOperation turns it back into the call.
enum class Operation {
    install,
    installCask,
    uninstall,
    forceUninstall,
    repair,
    upgrade,
    updateHomebrew,
    adoptApplication,
    replaceApplication,
    installPackage,
    replacePackage,
};

// One process a row expects. The defaults fit the usual step, which cannot be cancelled and sets
// no HOMEBREW_NO_AUTOREMOVE, so most rows give the arguments only.
struct ExpectedStep {
    QStringList arguments;
    bool cancellable = false;
    // "HOMEBREW_NO_AUTOREMOVE" = "1" in the child's environment.
    bool keepsFormulae = false;
};

// The artifact is derived from the execution, so a row cannot ask for a contradictory plan:
// adoptApplication and replaceApplication get an application bundle, installPackage and
// replacePackage a package installer.
CaskAdoptionRequest adoptionOf(const QString& token, CaskAdoptionExecution execution)
{
    CaskAdoptionPlan plan;
    plan.execution = execution;
    plan.artifact = execution == CaskAdoptionExecution::adoptApplication
            || execution == CaskAdoptionExecution::replaceApplication
        ? CaskAdoptionArtifact::applicationBundle
        : CaskAdoptionArtifact::packageInstaller;
    plan.homebrewVersion = QStringLiteral("1.0");
    return {cask(token, {QStringLiteral("Acme")}, std::nullopt), CaskAdoptionIntent::planned, plan};
}

// Not a coroutine itself: it passes the service's task on, and the caller decides whether to wait
// for success with waitForTask or for an exception with awaitFailure.
QCoro::Task<> runOperation(LocalHomebrewService& service, Operation operation, const QString& token)
{
    switch (operation) {
    case Operation::install: return service.install(cask(token, {QStringLiteral("Acme")}, std::nullopt));
    case Operation::installCask: return service.installCask(token);
    case Operation::uninstall: return service.uninstall(token);
    case Operation::forceUninstall: return service.forceUninstall(token);
    case Operation::repair: return service.repair(token, CaskAction::repairing, CaskActionOrigin::repair, {});
    case Operation::upgrade: return service.upgrade(token, CaskActionOrigin::individual);
    case Operation::updateHomebrew: return service.updateHomebrew(token);
    case Operation::adoptApplication:
        return service.runAdoption(adoptionOf(token, CaskAdoptionExecution::adoptApplication), std::nullopt);
    case Operation::replaceApplication:
        return service.runAdoption(adoptionOf(token, CaskAdoptionExecution::replaceApplication), std::nullopt);
    case Operation::installPackage:
        return service.runAdoption(adoptionOf(token, CaskAdoptionExecution::installPackage), std::nullopt);
    case Operation::replacePackage:
        return service.runAdoption(adoptionOf(token, CaskAdoptionExecution::replacePackage), std::nullopt);
    }
    // Each enumerator returns inside the switch. This line gives the function a value for anything
    // outside the enum.
    return service.installCask(token);
}

// Leaves only exit status and output to the tests; the third field is false in each result made
// here.
BrewProcessResult exited(int status, const QString& output = {})
{
    return {status, output, false};
}

// Builds the complete map an event should carry. Comparing whole maps also catches a parameter too
// many, which a check key by key would miss.
QVariantMap parameters(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(QString::fromUtf8(key), value);
    return map;
}

} // namespace

// Both types are table columns and have to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(QList<ExpectedStep>)
Q_DECLARE_METATYPE(Operation)

class tst_CaskOperationRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void argumentLists_data();
    void argumentLists();
    void installConflictRunsNothing();
    void invalidTokenIsRefusedBeforeAnyProcess_data();
    void invalidTokenIsRefusedBeforeAnyProcess();
    void missingBrewGivesTheHomebrewMissingState();
    void nonzeroExitAfterSuccess_data();
    void nonzeroExitAfterSuccess();
    void repairGoesOnWhenNothingIsLeft_data();
    void repairGoesOnWhenNothingIsLeft();
    void homebrewUpdateReadsTheVersionAgain();
    void updateAllRunsEveryCaskInTurn();
    void updateAllQueuePass_data();
    void updateAllQueuePass();
    void openApplication();
    void anApplicationNothingOpensSaysSo();

private:
    std::unique_ptr<ScopedStandardDefaults> standard_;
    std::unique_ptr<AnalyticsTrail> trail_;
};

void tst_CaskOperationRequests::initTestCase()
{
    standard_ = std::make_unique<ScopedStandardDefaults>();
    trail_ = std::make_unique<AnalyticsTrail>();
}

// Qt Test calls this before each data row as well as each plain test, so events of one row are not
// counted in the next.
void tst_CaskOperationRequests::init()
{
    trail_->reset();
}

// Ends the trail while the scoped defaults are still in place; those go only with the test object.
void tst_CaskOperationRequests::cleanupTestCase()
{
    trail_.reset();
}

// A row gives the operation, the settings it runs under and the processes expected in order.
// Action and display name are what the store must show during every one of those processes.
void tst_CaskOperationRequests::argumentLists_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("installedAsLeftover");
    QTest::addColumn<bool>("zap");
    QTest::addColumn<bool>("greedy");
    // Carried as an int, so CaskAction needs no meta-type declaration of its own. The test casts
    // the running action the same way before comparing.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QList<ExpectedStep>>("steps");

    const int installing = int(CaskAction::installing);
    const int uninstalling = int(CaskAction::uninstalling);
    const int updating = int(CaskAction::updating);
    const int adopting = int(CaskAction::adopting);
    const QString acme = QStringLiteral("Acme");
    const ExpectedStep fetch{arguments({"fetch", "--cask", "acme"})};
    // The middle step of a repair and of a package replacement. It alone sets
    // HOMEBREW_NO_AUTOREMOVE, and it follows the fetch, so the download comes before the old
    // installation is removed.
    const ExpectedStep forcedKeepingFormulae{arguments({"uninstall", "--cask", "acme", "--force"}), false, true};
    const ExpectedStep reinstall{arguments({"install", "--cask", "acme"})};

    // The same arguments return as the last step of a repair, but there cancellable is false: it
    // depends on the operation and not on the command.
    QTest::newRow("install, the one step a user may cancel")
        << Operation::install << false << false << false << installing << acme
        << QList<ExpectedStep>{{arguments({"install", "--cask", "acme"}), true}};
    QTest::newRow("install by token") << Operation::installCask << false << false << false << installing << acme
                                      << QList<ExpectedStep>{{arguments({"install", "--cask", "acme"}), true}};
    QTest::newRow("uninstall") << Operation::uninstall << false << false << false << uninstalling << acme
                               << QList<ExpectedStep>{{arguments({"uninstall", "--cask", "acme"})}};
    // The left-over on disk is what brings in --force. The next row has the same zap setting
    // without a left-over and expects --zap alone.
    QTest::newRow("uninstall a left-over with zap: --force before --zap")
        << Operation::uninstall << true << true << false << uninstalling << acme
        << QList<ExpectedStep>{{arguments({"uninstall", "--cask", "acme", "--force", "--zap"})}};
    QTest::newRow("uninstall what is not installed, with zap")
        << Operation::uninstall << false << true << false << uninstalling << acme
        << QList<ExpectedStep>{{arguments({"uninstall", "--cask", "acme", "--zap"})}};
    // The zap setting is on here and must have no effect: it applies to uninstall but not to
    // forceUninstall.
    QTest::newRow("forced uninstall, zap left out")
        << Operation::forceUninstall << false << true << false << uninstalling << acme
        << QList<ExpectedStep>{{arguments({"uninstall", "--cask", "acme", "--force"})}};
    QTest::newRow("repair") << Operation::repair << false << false << false << int(CaskAction::repairing) << acme
                            << QList<ExpectedStep>{fetch, forcedKeepingFormulae, reinstall};
    QTest::newRow("upgrade") << Operation::upgrade << false << false << false << updating << acme
                             << QList<ExpectedStep>{{arguments({"upgrade", "--cask", "acme"})}};
    QTest::newRow("greedy upgrade") << Operation::upgrade << false << false << true << updating << acme
                                    << QList<ExpectedStep>{{arguments({"upgrade", "--cask", "acme", "--greedy"})}};
    // The call is made with acme, yet the token appears neither in the arguments nor in the
    // display name.
    QTest::newRow("Homebrew update, once, under any token's name")
        << Operation::updateHomebrew << false << false << false << int(CaskAction::updatingHomebrew)
        << QStringLiteral("Homebrew") << QList<ExpectedStep>{{arguments({"update"})}};
    // The three adoptions that need one process differ only in the last option: --adopt keeps the
    // application in place, --force overwrites it, and a package is installed with no option at
    // all.
    QTest::newRow("adopt the application")
        << Operation::adoptApplication << false << false << false << adopting << acme
        << QList<ExpectedStep>{{arguments({"install", "--cask", "acme", "--adopt"})}};
    QTest::newRow("replace the application")
        << Operation::replaceApplication << false << false << false << adopting << acme
        << QList<ExpectedStep>{{arguments({"install", "--cask", "acme", "--force"})}};
    QTest::newRow("install over a package")
        << Operation::installPackage << false << false << false << adopting << acme
        << QList<ExpectedStep>{{arguments({"install", "--cask", "acme"})}};
    // The same three steps as a repair, but the store shows adopting throughout instead of
    // repairing.
    QTest::newRow("replace a package") << Operation::replacePackage << false << false << false << adopting << acme
                                       << QList<ExpectedStep>{fetch, forcedKeepingFormulae, reinstall};
}

void tst_CaskOperationRequests::argumentLists()
{
    QFETCH(Operation, operation);
    QFETCH(bool, installedAsLeftover);
    QFETCH(bool, zap);
    QFETCH(bool, greedy);
    QFETCH(int, action);
    QFETCH(QString, displayName);
    QFETCH(QList<ExpectedStep>, steps);

    ServiceHarness harness;
    // Has to be on disk before the refresh below, so that the snapshot the uninstall goes by
    // already holds the left-over.
    if (installedAsLeftover)
        harness.installOnDisk(QStringLiteral("acme"), QStringLiteral("1.0"), {QStringLiteral("Acme.app")}, false);
    LocalHomebrewService& service = harness.start();
    waitForTask(service.registerCatalog({cask(QStringLiteral("acme"), {QStringLiteral("Acme")}, std::nullopt)}));
    waitForTask(service.refresh());
    // Both settings are written in every row, false included, so no row leans on what the service
    // starts out with.
    service.setZapOnUninstall(zap);
    service.setGreedyUpdates(greedy);

    harness.runner->watchedToken = QStringLiteral("acme");
    // The running state is gone once the operation succeeds, so it has to be caught while a
    // process is being answered. One entry is added per run, which lets states and runs share an
    // index.
    QList<std::optional<CaskOperationState>> states;
    harness.runner->answer = [&](const QStringList&) {
        states.append(service.operationStore()->state(QStringLiteral("acme")));
        return BrewProcessResult{};
    };
    waitForTask(runOperation(service, operation, QStringLiteral("acme")));

    // A failed QCOMPARE returns from the test, so the loop below never reads past the end of the
    // runs.
    QCOMPARE(harness.runner->runs.size(), steps.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const RecordingRunner::Run& run = harness.runner->runs.at(i);
        QCOMPARE(run.executable, harness.brew());
        QCOMPARE(run.arguments, steps.at(i).arguments);
        QCOMPARE(run.cancellable, steps.at(i).cancellable);
        // An absent variable reads as an empty string, which is what steps without keepsFormulae
        // expect. Only the forced uninstall inside a repair or replacement expects \"1\".
        QCOMPARE(run.environment.value(QStringLiteral("HOMEBREW_NO_AUTOREMOVE")),
                 steps.at(i).keepsFormulae ? QStringLiteral("1") : QString());
        QCOMPARE(run.environment.value(QStringLiteral("HOMEBREW_NO_ASK")), QStringLiteral("1"));
        // Null when there was no state or when it was not a running one. The QVERIFY below ends
        // the test before the pointer is used.
        const CaskOperationState::Running* running = states.at(i) ? states.at(i)->asRunning() : nullptr;
        QVERIFY(running);
        QCOMPARE(int(running->progress.action), action);
        QCOMPARE(running->progress.displayName, displayName);
    }
    // Success leaves no entry behind: an absent state means idle.
    QCOMPARE(service.operationStore()->state(QStringLiteral("acme")), std::nullopt);
    // value(0) gives an empty map if no event was sent, so a missing event shows up as a failed
    // comparison and not as an index out of range.
    if (operation == Operation::upgrade || operation == Operation::uninstall)
        QCOMPARE(trail_->events(QStringLiteral("Cask.actionStarted")).value(0).value(QStringLiteral("origin")),
                 QStringLiteral("individual"));
    // A forced uninstall is reported under the repair origin although its caller passes none.
    if (operation == Operation::forceUninstall || operation == Operation::repair)
        QCOMPARE(trail_->events(QStringLiteral("Cask.actionStarted")).value(0).value(QStringLiteral("origin")),
                 QStringLiteral("repair"));
}

// A conflict with an installed cask has to stop the install before any process starts, and has to
// name the cask in the way.
void tst_CaskOperationRequests::installConflictRunsNothing()
{
    ServiceHarness harness;
    harness.installOnDisk(QStringLiteral("zeta"), QStringLiteral("1.0"));
    harness.installOnDisk(QStringLiteral("alpha"), QStringLiteral("1.0"));
    LocalHomebrewService& service = harness.start();
    waitForTask(service.refresh());

    Cask editor = cask(QStringLiteral("editor"), {QStringLiteral("Editor")}, std::nullopt);
    // absent is not installed and is passed over, so zeta is the one reported. alpha is installed
    // too and would come first if the list were sorted.
    editor.conflictsWith = CaskConflicts{QStringList{QStringLiteral("absent"), QStringLiteral("zeta"), QStringLiteral("alpha")}};
    waitForTask(service.install(editor));

    QVERIFY(harness.runner->runs.isEmpty());
    const std::optional<CaskOperationFailure> failure = failureOf(service.operationStore()->state(QStringLiteral("editor")));
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::installationPreflight);
    // The first installed conflict in the listed order, not in sorted order.
    QCOMPARE(failure->message, LocalHomebrewError::caskConflictMessage(QStringLiteral("editor"), QStringLiteral("zeta")));
    QCOMPARE(failure->title, std::nullopt);
    QVERIFY(failure->recoveries.isEmpty());
    // The whole trail is this one event, so a refused install does not count as started.
    QCOMPARE(trail_->eventNames(), QStringList{QStringLiteral("Cask.actionFailed")});
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).constFirst(),
             parameters({{"action", QStringLiteral("install")},
                         {"cask", QStringLiteral("editor")},
                         {"origin", QStringLiteral("individual")},
                         {"failureClass", QStringLiteral("cask-conflict")}}));

    // Conflicts that are not installed stand in nobody's way.
    editor.conflictsWith = CaskConflicts{QStringList{QStringLiteral("absent")}};
    // Takes the failure of the first attempt out of the store, so the second install begins from
    // idle.
    service.operationStore()->apply(CaskOperationEvent::clear(), QStringLiteral("editor"));
    waitForTask(service.install(editor));
    QCOMPARE(harness.runner->argumentLists(), QList<QStringList>{arguments({"install", "--cask", "editor"})});
}

// Strings that must never reach a command line as a token: one brew would read as an option, one
// as a path, one with a shell separator, and one with nothing in it.
void tst_CaskOperationRequests::invalidTokenIsRefusedBeforeAnyProcess_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("an option") << QStringLiteral("--force");
    QTest::newRow("a cask file") << QStringLiteral("../evil.rb");
    QTest::newRow("a shell word") << QStringLiteral("acme;rm");
    QTest::newRow("empty") << QString();
}

void tst_CaskOperationRequests::invalidTokenIsRefusedBeforeAnyProcess()
{
    QFETCH(QString, token);
    // Guards the table: a row with a well-formed token would be accepted and would say nothing
    // about refusal.
    QVERIFY(!isHomebrewTokenForm(token));
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();

    // The refusal is reported twice: as an exception to the caller and as a failure stored under
    // the refused token. That holds for the empty token too.
    QVERIFY(exceptionAs<InvalidHomebrewTokenError>(awaitFailure(service.installCask(token))));
    QVERIFY(harness.runner->runs.isEmpty());
    const std::optional<CaskOperationFailure> failure = failureOf(service.operationStore()->state(token));
    QVERIFY(failure);
    QCOMPARE(failure->message, InvalidHomebrewTokenError(token).errorDescription());
    QCOMPARE(trail_->events(QStringLiteral("Cask.installed")).size(), 0);
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).size(), 1);

    // In a batch it counts as that cask's failure; the others go on.
    trail_->reset();
    // The extra dash makes a token that is malformed in each row and has no failure stored yet:
    // --force becomes ---force, and the empty token becomes a single dash. A failure found under
    // it must come from this batch.
    waitForTask(service.updateAll({QStringLiteral("acme"), u'-' + token, QStringLiteral("beta")}));
    QCOMPARE(harness.runner->argumentLists(),
             (QList<QStringList>{arguments({"upgrade", "--cask", "acme"}), arguments({"upgrade", "--cask", "beta"})}));
    QVERIFY(failureOf(service.operationStore()->state(u'-' + token)));
    // acme and beta are reported as updated, and the refused token between them as the one
    // failure.
    QCOMPARE(trail_->events(QStringLiteral("Cask.updated")).size(), 2);
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).size(), 1);
}

void tst_CaskOperationRequests::missingBrewGivesTheHomebrewMissingState()
{
    ServiceHarness harness;
    // Taken away before start(), so the service finds no brew from the beginning.
    harness.brewPath.reset();
    LocalHomebrewService& service = harness.start();
    // installCask passes the error on to its caller and also leaves it in the store, from where
    // the alert below is made.
    const std::optional<LocalHomebrewError> error
        = exceptionAs<LocalHomebrewError>(awaitFailure(service.installCask(QStringLiteral("acme"))));
    QVERIFY(error);
    QCOMPARE(error->failureKind(), HomebrewFailureKind::brewBinaryNotFound);
    QVERIFY(harness.runner->runs.isEmpty());
    const std::optional<CaskActionAlert> alert = CaskActionAlert::from(service.operationStore()->state(QStringLiteral("acme")));
    QCOMPARE(alert, CaskActionAlert::homebrewMissing(error->errorDescription()));

    // The view's entry point drops the error: the alert is the only report.
    service.operationStore()->apply(CaskOperationEvent::clear(), QStringLiteral("acme"));
    waitForTask(service.performInstall(cask(QStringLiteral("acme"), {}, std::nullopt)));
    // Compared with the alert kept from the first attempt: performInstall must store the very same
    // failure although it throws nothing.
    QCOMPARE(CaskActionAlert::from(service.operationStore()->state(QStringLiteral("acme"))), alert);
}

// Each row pairs an operation with what really happened on disk while brew exits with 1.
// tookEffect follows from the disk alone.
void tst_CaskOperationRequests::nonzeroExitAfterSuccess_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("changeOnDisk");
    QTest::addColumn<bool>("tookEffect");

    QTest::newRow("upgrade that changed the version") << Operation::upgrade << QStringLiteral("new version") << true;
    QTest::newRow("upgrade that changed nothing") << Operation::upgrade << QString() << false;
    QTest::newRow("uninstall that removed the cask") << Operation::uninstall << QStringLiteral("removed") << true;
    QTest::newRow("uninstall that left it") << Operation::uninstall << QString() << false;
    // keka stays in the Caskroom but its application is gone, so an entry in the Caskroom is not
    // enough for an install to count as done.
    QTest::newRow("install that left a left-over") << Operation::installCask << QStringLiteral("left-over") << false;
}

// Homebrew can do its work and still exit with an error. The service has to look at the disk and
// forgive the exit status only if the operation took effect.
void tst_CaskOperationRequests::nonzeroExitAfterSuccess()
{
    QFETCH(Operation, operation);
    QFETCH(QString, changeOnDisk);
    QFETCH(bool, tookEffect);

    ServiceHarness harness;
    harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.27"), {QStringLiteral("Keka.app")});
    LocalHomebrewService& service = harness.start();
    // Records version 1.1.27 as the state before the operation, against which a change can be
    // seen.
    waitForTask(service.refresh());
    // The disk changes while the command is being answered, so the service sees the old state
    // before the run and the new one after it.
    harness.runner->answer = [&](const QStringList&) {
        if (changeOnDisk == QLatin1String("new version")) {
            // The old version's directory goes first, leaving 1.1.28 as the only one, as after a
            // finished upgrade.
            QDir(harness.caskroom() + QStringLiteral("/keka/1.1.27")).removeRecursively();
            harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
        } else if (changeOnDisk == QLatin1String("removed")) {
            QDir(harness.caskroom() + QStringLiteral("/keka")).removeRecursively();
        } else if (changeOnDisk == QLatin1String("left-over")) {
            QDir(harness.applications() + QStringLiteral("/Keka.app")).removeRecursively();
        }
        // The output claims a successful upgrade in every row, even where nothing changed, so a
        // service that trusted the text would fail the rows that expect an error.
        return exited(1, QStringLiteral("==> Upgrading keka\n\U0001F37A  keka was successfully upgraded!\n"));
    };
    const std::exception_ptr error = awaitFailure(runOperation(service, operation, QStringLiteral("keka")));

    // The three checks move together: an operation that took effect throws nothing, leaves no
    // state and sends one recovery event; otherwise there is an error, a stored failure and no
    // such event.
    QCOMPARE(!error, tookEffect);
    QCOMPARE(service.operationStore()->state(QStringLiteral("keka")).has_value(), !tookEffect);
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionRecovered")).size(), tookEffect ? 1 : 0);
}

void tst_CaskOperationRequests::repairGoesOnWhenNothingIsLeft_data()
{
    QTest::addColumn<bool>("caskroomExists");
    QTest::addColumn<bool>("applicationLeft");
    // 3 stands for fetch, uninstall and install. 2 means the repair stopped after the failed
    // uninstall.
    QTest::addColumn<int>("processes");
    QTest::newRow("everything gone: forgiven, reinstalled") << true << false << 3;
    QTest::newRow("an application is left") << true << true << 2;
    // The application is gone here as well, yet the error is not forgiven: without a Caskroom
    // there is no proof that the cask was removed.
    QTest::newRow("no Caskroom to look in") << false << false << 2;
}

void tst_CaskOperationRequests::repairGoesOnWhenNothingIsLeft()
{
    QFETCH(bool, caskroomExists);
    QFETCH(bool, applicationLeft);
    QFETCH(int, processes);

    ServiceHarness harness;
    harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
    LocalHomebrewService& service = harness.start();
    waitForTask(service.refresh());
    // Removed only after the refresh, so the service already knows keka as installed when the
    // directory disappears.
    if (!caskroomExists)
        QDir(harness.caskroom()).removeRecursively();
    harness.runner->answer = [&](const QStringList& arguments) {
        // Only the uninstall fails. Fetch and install succeed, so whether the third process runs
        // depends on how the uninstall's error is judged.
        if (arguments.first() != QLatin1String("uninstall"))
            return exited(0);
        // Homebrew removed the cask and then stumbled.
        QDir(harness.caskroom() + QStringLiteral("/keka")).removeRecursively();
        // With the application still there, something of the cask is left and the repair has to
        // stop.
        if (!applicationLeft)
            QDir(harness.applications() + QStringLiteral("/Keka.app")).removeRecursively();
        return exited(1, QStringLiteral("Error: It seems the App source '/usr/local/Caskroom/keka/1.1.28/Keka.app' is "
                                        "not there.\n"));
    };
    const std::exception_ptr error = awaitFailure(
        service.repair(QStringLiteral("keka"), CaskAction::repairing, CaskActionOrigin::repair, {}));

    QCOMPARE(harness.runner->runs.size(), processes);
    // A repair that reached its third process must end without an exception, and one that stopped
    // early must pass the uninstall's error on.
    QCOMPARE(!error, processes == 3);
    QCOMPARE(trail_->events(QStringLiteral("Cask.repaired")).size(), processes == 3 ? 1 : 0);
}

// The version is kept after it was first read, so an update of Homebrew itself has to drop it, or
// the service would go on showing the old one.
void tst_CaskOperationRequests::homebrewUpdateReadsTheVersionAgain()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    waitForTask(service.refresh());
    QCOMPARE(service.brewVersion(), QStringLiteral("4.5.0"));
    QCOMPARE(harness.versionProbes, 1);
    waitForTask(service.refresh());
    // The second refresh is answered from the version already known, so the count stays at 1.
    QCOMPARE(harness.versionProbes, 1);

    // The new version appears only while the update is being answered. A probe made before the
    // process would still read 4.5.0.
    harness.runner->answer = [&](const QStringList&) {
        harness.version = QStringLiteral("4.6.0");
        return exited(0);
    };
    waitForTask(service.updateHomebrew(QStringLiteral("acme")));
    QCOMPARE(harness.runner->runs.size(), 1);
    QCOMPARE(service.brewVersion(), QStringLiteral("4.6.0"));
    // Exactly one further probe for the update.
    QCOMPARE(harness.versionProbes, 2);
}

// Three casks, the middle one failing, show the order of the upgrades, the queue behind the
// running cask, and that a failure does not end the batch.
void tst_CaskOperationRequests::updateAllRunsEveryCaskInTurn()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    // Only b has a catalogue entry, so its progress shows the name Bravo, while a and c fall back
    // to their tokens.
    waitForTask(service.registerCatalog({cask(QStringLiteral("b"), {QStringLiteral("Bravo")}, std::nullopt)}));
    CaskOperationStore& store = *service.operationStore();

    QList<std::optional<CaskUpdateAllProgress>> progress;
    // The progress is read from the store at each change, which records the whole course and not
    // just the last value.
    connect(&store, &CaskOperationStore::updateAllProgressChanged, this,
            [&] { progress.append(store.updateAllProgress()); });
    QStringList queuedWhileRunning;
    // Notes who is waiting during each upgrade as running:queued, the running token being the
    // third argument of upgrade --cask. During a that gives a:b and a:c, during b only b:c, and
    // during c nothing.
    harness.runner->answer = [&](const QStringList& arguments) {
        for (const QString& token : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            const auto state = store.state(token);
            if (state && std::holds_alternative<CaskOperationState::Queued>(state->value))
                queuedWhileRunning.append(arguments.at(2) + u':' + token);
        }
        return arguments.at(2) == QLatin1String("b") ? exited(1, QStringLiteral("Error: boom")) : exited(0);
    };
    waitForTask(service.performUpdateAll({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    QCOMPARE(harness.runner->argumentLists(),
             (QList<QStringList>{arguments({"upgrade", "--cask", "a"}), arguments({"upgrade", "--cask", "b"}),
                                 arguments({"upgrade", "--cask", "c"})}));
    QCOMPARE(queuedWhileRunning, (QStringList{QStringLiteral("a:b"), QStringLiteral("a:c"), QStringLiteral("b:c")}));
    // The position counts from 1. The closing nullopt is a change of its own, so three casks make
    // four entries.
    QCOMPARE(progress, (QList<std::optional<CaskUpdateAllProgress>>{
                           CaskUpdateAllProgress{1, 3, QStringLiteral("a"), QStringLiteral("a")},
                           CaskUpdateAllProgress{2, 3, QStringLiteral("b"), QStringLiteral("Bravo")},
                           CaskUpdateAllProgress{3, 3, QStringLiteral("c"), QStringLiteral("c")}, std::nullopt}));
    QVERIFY(!store.isUpdatingAll());
    // The failure of b outlives the batch so that it can still be shown, while the casks that
    // succeeded are back to idle.
    QVERIFY(failureOf(store.state(QStringLiteral("b"))));
    QCOMPARE(store.state(QStringLiteral("a")), std::nullopt);
    QCOMPARE(store.state(QStringLiteral("c")), std::nullopt);
    for (const QVariantMap& started : trail_->events(QStringLiteral("Cask.actionStarted")))
        QCOMPARE(started.value(QStringLiteral("origin")), QStringLiteral("updateAll"));
}

// before names an event applied ahead of the batch. queued is what waits when the first cask's
// turn comes, and upgrades is the number of processes in the whole batch.
void tst_CaskOperationRequests::updateAllQueuePass_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<int>("upgrades");

    QTest::newRow("empty list") << QStringList() << QString() << QStringList() << 0;
    // The store has one entry per token, so the second a adds nothing to the queue, but the batch
    // still walks the list as given and upgrades a twice.
    QTest::newRow("listed twice: queued once, upgraded twice")
        << QStringList{QStringLiteral("a"), QStringLiteral("a")} << QString() << QStringList{QStringLiteral("a")} << 2;
    QTest::newRow("a failed cask is queued again")
        << QStringList{QStringLiteral("a")} << QStringLiteral("a failed") << QStringList{QStringLiteral("a")} << 1;
    // a is busy with an install of its own and is passed over, which leaves one upgrade, that of
    // b.
    QTest::newRow("a running cask is neither queued nor upgraded")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("a running")
        << QStringList{QStringLiteral("b")} << 1;
    QTest::newRow("a Homebrew update holds everything back")
        << QStringList{QStringLiteral("a")} << QStringLiteral("homebrew queued") << QStringList() << 0;
}

void tst_CaskOperationRequests::updateAllQueuePass()
{
    QFETCH(QStringList, tokens);
    QFETCH(QString, before);
    QFETCH(QStringList, queued);
    QFETCH(int, upgrades);

    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    CaskOperationStore& store = *service.operationStore();
    if (before == QLatin1String("a failed"))
        store.apply(CaskOperationEvent::fail({}), QStringLiteral("a"));
    if (before == QLatin1String("a running"))
        store.apply(CaskOperationEvent::start({QStringLiteral("a"), QStringLiteral("a"), CaskAction::installing,
                                               CaskOperationPhase::downloading, std::nullopt, std::nullopt},
                                              true),
                    QStringLiteral("a"));
    if (before == QLatin1String("homebrew queued"))
        store.apply(CaskOperationEvent::queue(CaskAction::updatingHomebrew), QStringLiteral("tarnova-homebrew"));

    // Set up after the events above, so only the batch's own changes are counted: one when it
    // begins and one when it ends.
    QSignalSpy beginnings(&store, &CaskOperationStore::isUpdatingAllChanged);
    // The queue as the first cask's turn comes, right after the queue pass.
    std::optional<QStringList> queuedAtFirstTurn;
    connect(&store, &CaskOperationStore::updateAllProgressChanged, this, [&] {
        if (queuedAtFirstTurn)
            return;
        // Marks the first change as taken even if no cask is queued. Later changes then return
        // early and cannot overwrite the list with a shorter queue.
        queuedAtFirstTurn.emplace();
        for (const QString& token : {QStringLiteral("a"), QStringLiteral("b")}) {
            const auto state = store.state(token);
            if (state && std::holds_alternative<CaskOperationState::Queued>(state->value))
                queuedAtFirstTurn->append(token);
        }
    });
    waitForTask(service.updateAll(tokens));

    QCOMPARE(harness.runner->runs.size(), upgrades);
    // If no progress was ever announced, nothing was queued either, so a missing record counts as
    // an empty list.
    QCOMPARE(queuedAtFirstTurn.value_or(QStringList()), queued);
    QVERIFY(!store.isUpdatingAll());
    QCOMPARE(store.updateAllProgress(), std::nullopt);
    // Refused outright only while Homebrew updates; otherwise begun and ended.
    QCOMPARE(beginnings.size(), before == QLatin1String("homebrew queued") ? 0 : 2);
}

void tst_CaskOperationRequests::openApplication()
{
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start();
    // With the harness's launcher the outcome is there when the call returns, so it is checked
    // without waiting.
    service.openApplication(QStringLiteral("/Applications/Acme.app"), QStringLiteral("acme"));
    QCOMPARE(harness.launcher->opened, QStringList{QStringLiteral("/Applications/Acme.app")});
    QCOMPARE(service.operationStore()->state(QStringLiteral("acme")), std::nullopt);
    QVERIFY(trail_->eventNames().isEmpty());

    // Without a path there is nothing to hand over: the launcher's count stays at 1 and the
    // failure is stored under the token.
    service.openApplication(std::nullopt, QStringLiteral("acme"));
    QCOMPARE(harness.launcher->opened.size(), 1);
    const std::optional<CaskOperationFailure> failure = failureOf(service.operationStore()->state(QStringLiteral("acme")));
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::applicationUnavailable);
    QCOMPARE(failure->message, LocalHomebrewError::appBundleNotFound(QStringLiteral("acme")).errorDescription());
    // The trail holds nothing but this failure, so the successful opening before it was not
    // reported.
    QCOMPARE(trail_->eventNames(), QStringList{QStringLiteral("Cask.actionFailed")});
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).constFirst(),
             parameters({{"action", QStringLiteral("open")},
                         {"cask", QStringLiteral("acme")},
                         {"origin", QStringLiteral("individual")},
                         {"failureClass", QStringLiteral("app-bundle-not-found")}}));
    QCOMPARE(trail_->capturedErrors().size(), 1);
    // The captured error names the action opening, while the analytics event above calls it open.
    QCOMPARE(trail_->capturedErrors().constFirst().tags.value(QStringLiteral("brew.action")), QStringLiteral("opening"));
}

void tst_CaskOperationRequests::anApplicationNothingOpensSaysSo()
{
    // The real launcher, with an opener that knows nothing of the bundle.
    FakeBrewBuilder fake;
    // The script writes its complaint to standard error with the path it was given and exits with
    // 3, so the test does not depend on what the desktop has installed.
    const QString opener = fake.writeScript(
        QStringLiteral("opener"), "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    ServiceHarness harness;
    LocalHomebrewService& service = harness.start([&opener](LocalHomebrewDependencies& dependencies) {
        dependencies.applicationLauncher = std::make_shared<WorkspaceApplicationLauncher>(opener);
    });
    service.openApplication(QStringLiteral("/Applications/Acme.app"), QStringLiteral("acme"));
    // The opener is a process of its own and its result arrives through the event loop, so the
    // state has to be waited for here.
    QTRY_VERIFY(service.operationStore()->state(QStringLiteral("acme")));
    const std::optional<CaskOperationFailure> failure = failureOf(service.operationStore()->state(QStringLiteral("acme")));
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::applicationUnavailable);
    // The first sentence names only the bundle, Acme.app. The opener's own words follow after a
    // blank line, with the full path and without the line break that echo adds.
    QCOMPARE(failure->message, QStringLiteral("Nothing on this system could open Acme.app.\n\n"
                                              "xdg-open: no method available for opening '/Applications/Acme.app'"));
}

QTEST_GUILESS_MAIN(tst_CaskOperationRequests)
#include "tst_CaskOperationRequests.moc"
