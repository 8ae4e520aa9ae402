/*
 * Drives the cask adoption flow of the local Homebrew service from the first request to the
 * recorded `brew` command, against a temporary machine whose runner starts no process. A test
 * builds an AdoptionMachine, calls performAdoption or performReplacement, and reads the outcome
 * from the operation store: a failure, a wait for permission, a wait for confirmation, or no
 * state. A waiting state holds a request, and handing that request to performAdoptionRetry is the
 * step that can reach the runner. Permission answers, brew results and application activation are
 * set through the harness, while analytics and captured errors are read from a trail shared by the
 * whole test class.
 */
#include "ServiceHarness.h"

#include "support/CrashReportingClient.h"
#include "support/Localizable.h"

#include "AnalyticsTrail.h"
#include "TestSupport.h"

#include <QSignalSpy>

using namespace tarnova;
using namespace tarnova::test;
using Status = AppManagementPermission::Status;
using Evidence = AppManagementPermission::Evidence;

namespace {

// The store keys operation states by token, so the cask, the state lookups and the signal spy have
// to use the same string.
const QString charlesToken = QStringLiteral("charles");

// Charles 4.2 placed by hand, a cask of the same version, and a Homebrew
// installation of keka; the catalogue knows all of them.
struct AdoptionMachine {
    // The order matters: the disk is filled before the service starts, and the catalogue is
    // registered before the refresh, so the first scan already has casks to match with the
    // applications it finds.
    explicit AdoptionMachine(std::function<void(Cask&)> adjustCharles = {})
    {
        harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
        // alpha and zeta get Caskroom entries without an application. They are there so that a
        // cask can declare a conflict with something installed.
        harness.installOnDisk(QStringLiteral("alpha"), QStringLiteral("1.0"));
        harness.installOnDisk(QStringLiteral("zeta"), QStringLiteral("1.0"));
        harness.placeApplication(QStringLiteral("Charles.app"), QStringLiteral("4.2"));
        charles = applicationCask(charlesToken, QStringLiteral("Charles.app"), QStringLiteral("4.2"));
        keka = applicationCask(QStringLiteral("keka"), QStringLiteral("Keka.app"), QStringLiteral("1.1.28"));
        // The adjustment has to come before registerCatalog, so that the catalogue and the cask
        // the tests pass to the service carry the same changes.
        if (adjustCharles)
            adjustCharles(charles);
        harness.start();
        waitForTask(harness->registerCatalog({charles, keka}));
        waitForTask(harness->refresh());
    }

    std::optional<CaskOperationState> state() const { return harness->operationStore()->state(charlesToken); }
    // Changes the bundle on disk and does not refresh the service, so a test can check that the
    // next operation notices the change by itself.
    void setApplicationVersion(const QString& version) { harness.placeApplication(QStringLiteral("Charles.app"), version); }

    ServiceHarness harness;
    Cask charles;
    Cask keka;
};

// Returns the request only when the state is exactly the asked kind of wait: AwaitingPermission
// for true, AwaitingAdoption for false. No state, a failure or the other kind of wait gives
// nullopt, so a non-empty result also proves which step the flow has reached.
std::optional<CaskAdoptionRequest> awaiting(const std::optional<CaskOperationState>& state, bool permission)
{
    if (!state)
        return std::nullopt;
    if (permission) {
        if (const auto* waiting = std::get_if<CaskOperationState::AwaitingPermission>(&state->value))
            return waiting->request;
    } else if (const auto* waiting = std::get_if<CaskOperationState::AwaitingAdoption>(&state->value)) {
        return waiting->request;
    }
    return std::nullopt;
}

} // namespace

// Registers Status as a meta-type, which is how QtTest stores the values of a data column. The
// macro specialises a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Status)

class tst_AdoptionFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requests();
    void replacementOfWhatHomebrewInstalled();
    void preflightNamesTheFirstConflictInSortedOrder();
    void preflightFindsAMissingComponent();
    // QtTest calls the slot with the _data suffix first and then runs the test once for each row
    // it added.
    void beginAdoptionRunsNothing_data();
    void beginAdoptionRunsNothing();
    void retryRunsTheConfirmedPlan_data();
    void retryRunsTheConfirmedPlan();
    void retryAfterTheMachineChanged();
    void permissionWaitsResumeOnActivation();
    void viewEntryPoints();

private:
    // Declared before trail_, so it is also destroyed after it; the trail lives entirely within
    // the scoped defaults.
    std::unique_ptr<ScopedStandardDefaults> standard_;
    std::unique_ptr<AnalyticsTrail> trail_;
};

void tst_AdoptionFlow::initTestCase()
{
    standard_ = std::make_unique<ScopedStandardDefaults>();
    trail_ = std::make_unique<AnalyticsTrail>();
}

// QtTest calls this before each test function and each data row, so checks such as "one captured
// error" count from zero.
void tst_AdoptionFlow::init()
{
    trail_->reset();
}

void tst_AdoptionFlow::cleanupTestCase()
{
    trail_.reset();
}

// A planned request and a replacement request differ in how the plan is executed, not in what was
// found on disk. Charles is 4.2 both on disk and in the cask, hence the relationship `same`.
void tst_AdoptionFlow::requests()
{
    AdoptionMachine machine;
    LocalHomebrewService& service = *machine.harness;
    const std::optional<CaskAdoptionRequest> planned = service.adoptionRequest(machine.charles, CaskAdoptionIntent::planned);
    QVERIFY(planned);
    QCOMPARE(planned->plan.execution, CaskAdoptionExecution::adoptApplication);
    QCOMPARE(planned->plan.versionRelationship, CaskAdoptionVersionRelationship::same);
    QCOMPARE(planned->plan, *service.localStateResolver().resolve(machine.charles).adoptionPlan);

    const std::optional<CaskAdoptionRequest> replacement
        = service.adoptionRequest(machine.charles, CaskAdoptionIntent::replacement);
    QVERIFY(replacement);
    QCOMPARE(replacement->intent, CaskAdoptionIntent::replacement);
    // Copying the whole plan and changing one field makes the comparison fail if the replacement
    // alters anything besides the execution.
    CaskAdoptionPlan expected = planned->plan;
    expected.execution = CaskAdoptionExecution::replaceApplication;
    QCOMPARE(replacement->plan, expected);

    // Nothing of the cask on this machine: nothing to adopt or replace.
    const Cask absent = applicationCask(QStringLiteral("absent"), QStringLiteral("Absent.app"), QStringLiteral("1.0"));
    QCOMPARE(service.adoptionRequest(absent, CaskAdoptionIntent::planned), std::nullopt);
    QCOMPARE(service.adoptionRequest(absent, CaskAdoptionIntent::replacement), std::nullopt);
}

// Homebrew already owns keka, so there is nothing to adopt, yet a replacement can still be
// requested. Its plan cannot come from an adoption plan and is built from the cask, with an
// unknown version relationship.
void tst_AdoptionFlow::replacementOfWhatHomebrewInstalled()
{
    AdoptionMachine machine;
    LocalHomebrewService& service = *machine.harness;
    Cask keka = machine.keka;
    // Only this copy changes; the catalogue keeps 1.1.28. The plan must therefore take its version
    // from the cask passed in, and it drops the part from the comma on: "1.1.29,abc" becomes
    // "1.1.29".
    keka.version = QStringLiteral("1.1.29,abc");
    QCOMPARE(service.adoptionRequest(keka, CaskAdoptionIntent::planned), std::nullopt);
    const std::optional<CaskAdoptionRequest> replacement = service.adoptionRequest(keka, CaskAdoptionIntent::replacement);
    QVERIFY(replacement);
    QCOMPARE(replacement->plan, (CaskAdoptionPlan{CaskAdoptionArtifact::applicationBundle,
                                                  CaskAdoptionVersionRelationship::unknown, CaskAdoptionOperation::adopt,
                                                  CaskAdoptionExecution::replaceApplication, std::nullopt,
                                                  QStringLiteral("1.1.29"), std::nullopt}));

    // The application stanza stays in place, so this also shows that a package installer takes
    // precedence over an application bundle when the artifact is chosen.
    keka.artifacts->append(pkgStanza());
    const std::optional<CaskAdoptionRequest> package = service.adoptionRequest(keka, CaskAdoptionIntent::replacement);
    QVERIFY(package);
    QCOMPARE(package->plan.artifact, CaskAdoptionArtifact::packageInstaller);
    QCOMPARE(package->plan.execution, CaskAdoptionExecution::replacePackage);
}

// Both conflicting casks are installed and the cask lists zeta first. Naming alpha proves that the
// message depends on sorted order and not on the order in the cask.
void tst_AdoptionFlow::preflightNamesTheFirstConflictInSortedOrder()
{
    AdoptionMachine machine([](Cask& charles) {
        charles.conflictsWith = CaskConflicts{QStringList{QStringLiteral("zeta"), QStringLiteral("alpha")}};
    });
    LocalHomebrewService& service = *machine.harness;
    waitForTask(service.performAdoption(machine.charles));

    const std::optional<CaskOperationFailure> failure = failureOf(machine.state());
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::adoptionPreflight);
    QCOMPARE(failure->message, QStringLiteral("Charles conflicts with the Homebrew-managed cask “alpha”. Uninstall that "
                                              "cask before adopting this one."));
    // A conflict offers no recovery, unlike a missing component, which offers replacement. The
    // user has to uninstall the other cask first.
    QVERIFY(failure->recoveries.isEmpty());
    // The preflight ends the operation before the permission is probed, so a doomed adoption never
    // touches the application.
    QVERIFY(machine.harness.probedTargets.isEmpty());
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).value(0).value(QStringLiteral("failureClass")),
             QStringLiteral("cask-conflict"));
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).value(0).value(QStringLiteral("action")),
             QStringLiteral("adopt"));
}

void tst_AdoptionFlow::preflightFindsAMissingComponent()
{
    AdoptionMachine machine([](Cask& charles) {
        ArtifactStanza binary;
        binary.keys = {QStringLiteral("binary")};
        // Three cases in one stanza: a file absent from the bundle, a file present in it, and a
        // path outside $APPDIR. The first is reported, by its last path component, "relay".
        binary.adoptionSourcePaths = {QStringLiteral("$APPDIR/Charles.app/Contents/MacOS/relay"),
                                      QStringLiteral("$APPDIR/Charles.app/Contents/Info.plist"),
                                      QStringLiteral("/elsewhere/tool")};
        charles.artifacts->append(binary);
    });
    LocalHomebrewService& service = *machine.harness;
    QCOMPARE(service.missingAdoptionComponent(machine.charles), QStringLiteral("relay"));

    waitForTask(service.performAdoption(machine.charles));
    const std::optional<CaskOperationFailure> failure = failureOf(machine.state());
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::adoptionPreflight);
    QCOMPARE(failure->message,
             LocalizedStringResource::errorAdoptMissingComponent(QStringLiteral("Charles"), QStringLiteral("relay")).toString());
    QCOMPARE(failure->recoveries, QSet<CaskRecoveryAction>{CaskRecoveryAction::replaceWithHomebrew});
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).value(0).value(QStringLiteral("failureClass")),
             QStringLiteral("missing-artifact-source"));

    // Replacing needs nothing of the copy on disk: the recovery goes on to ask.
    waitForTask(service.performReplacement(machine.charles));
    QVERIFY(awaiting(machine.state(), false));

    writeExecutable(machine.harness.applications() + QStringLiteral("/Charles.app/Contents/MacOS/relay"), "#!/bin/sh\n");
    // With relay written nothing is missing any more, although /elsewhere/tool was never created:
    // a path outside $APPDIR does not count. No refresh comes between, so the check looks at the
    // disk when it is called.
    QCOMPARE(service.missingAdoptionComponent(machine.charles), std::nullopt);
}

void tst_AdoptionFlow::beginAdoptionRunsNothing_data()
{
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("awaitsPermission");
    QTest::newRow("granted: the user confirms") << Status::granted << false;
    QTest::newRow("denied: the user grants first") << Status::denied << true;
    // Before the confirmation, unknown is treated like denied. The retry treats it differently and
    // runs.
    QTest::newRow("unknown: the user grants first") << Status::unknown << true;
}

void tst_AdoptionFlow::beginAdoptionRunsNothing()
{
    QFETCH(Status, status);
    QFETCH(bool, awaitsPermission);
    AdoptionMachine machine;
    // The probe reads this member at each call, so setting it after the service has started still
    // takes effect.
    machine.harness.permission = {status, std::nullopt};
    LocalHomebrewService& service = *machine.harness;
    waitForTask(service.performAdoption(machine.charles));

    // The planned request is the same in both cases; the permission decides only which kind of
    // wait holds it.
    QCOMPARE(awaiting(machine.state(), awaitsPermission),
             service.adoptionRequest(machine.charles, CaskAdoptionIntent::planned));
    // The permission alert carries no request, whereas the adoption alert is built from the
    // request the user is to confirm.
    QCOMPARE(CaskActionAlert::from(machine.state()),
             awaitsPermission ? CaskActionAlert::permission()
                              : CaskActionAlert::adoption(*service.adoptionRequest(machine.charles, CaskAdoptionIntent::planned)));
    QVERIFY(machine.harness.runner->runs.isEmpty());
    // The application on disk is what the probe tries.
    QCOMPARE(machine.harness.probedTargets, QStringList{machine.harness.applications() + QStringLiteral("/Charles.app")});
}

void tst_AdoptionFlow::retryRunsTheConfirmedPlan_data()
{
    QTest::addColumn<Status>("status");
    // Absent evidence is a case of its own: it is reported as "unverified" instead of being left
    // out.
    QTest::addColumn<std::optional<Evidence>>("evidence");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("reportedEvidence");
    QTest::newRow("granted, with the probe's evidence")
        << Status::granted << std::optional(Evidence::target) << true << QStringLiteral("target");
    QTest::newRow("unknown runs unverified") << Status::unknown << std::optional<Evidence>() << true << QStringLiteral("unverified");
    // The last column stays empty because the test returns before any report is examined.
    QTest::newRow("denied waits for the permission") << Status::denied << std::optional(Evidence::target) << false << QString();
}

void tst_AdoptionFlow::retryRunsTheConfirmedPlan()
{
    QFETCH(Status, status);
    QFETCH(std::optional<Evidence>, evidence);
    QFETCH(bool, runs);
    QFETCH(QString, reportedEvidence);

    AdoptionMachine machine;
    LocalHomebrewService& service = *machine.harness;
    // The harness grants permission by default, so this reaches the confirmation in each row. The
    // row's own status is set afterwards; a denied status here would end in the permission wait
    // and leave no confirmed request to retry.
    waitForTask(service.performAdoption(machine.charles));
    const std::optional<CaskAdoptionRequest> confirmed = awaiting(machine.state(), false);
    QVERIFY(confirmed);

    machine.harness.permission = {status, evidence};
    // brew fails, so that the report shows what travelled with the run.
    machine.harness.runner->answer = [](const QStringList&) {
        return BrewProcessResult{1, QStringLiteral("Error: the flux capacitor is out of alignment"), false};
    };
    waitForTask(service.performAdoptionRetry(*confirmed));

    if (!runs) {
        QVERIFY(machine.harness.runner->runs.isEmpty());
        // The confirmed request moves into the permission wait unchanged, so the user's choice is
        // not lost.
        QCOMPARE(awaiting(machine.state(), true), confirmed);
        return;
    }
    QCOMPARE(machine.harness.runner->argumentLists(),
             QList<QStringList>{arguments({"install", "--cask", "charles", "--adopt"})});
    QVERIFY(failureOf(machine.state()));
    // Checked before constFirst(), which requires a non-empty list; a failed comparison leaves the
    // test here.
    QCOMPARE(trail_->capturedErrors().size(), 1);
    const QMap<QString, QString> tags = trail_->capturedErrors().constFirst().tags;
    QCOMPARE(tags.value(QStringLiteral("brew.action")), QStringLiteral("adopting"));
    QCOMPARE(tags.value(QStringLiteral("brew.permission_evidence")), reportedEvidence);
    QCOMPARE(tags.value(QStringLiteral("brew.adoption_execution")), QStringLiteral("adopt-application"));
}

// A retry plans again from the current disk and runs brew only if the plan still matches the
// confirmed one. Otherwise it asks again, or clears the state when no plan is left.
void tst_AdoptionFlow::retryAfterTheMachineChanged()
{
    AdoptionMachine machine;
    LocalHomebrewService& service = *machine.harness;
    waitForTask(service.performAdoption(machine.charles));
    const std::optional<CaskAdoptionRequest> confirmed = awaiting(machine.state(), false);
    QVERIFY(confirmed);

    // A newer copy appeared meanwhile: the user confirms the new plan first.
    machine.setApplicationVersion(QStringLiteral("4.1"));
    waitForTask(service.performAdoptionRetry(*confirmed));
    const std::optional<CaskAdoptionRequest> replanned = awaiting(machine.state(), false);
    QVERIFY(replanned);
    // The bundle is now 4.1 against 4.2 in the cask, so the relationship moves from `same` to
    // `homebrewNewer`, and that difference is enough to stop the run.
    QCOMPARE(replanned->plan.versionRelationship, CaskAdoptionVersionRelationship::homebrewNewer);
    QVERIFY(machine.harness.runner->runs.isEmpty());

    // The application is gone: nothing left to adopt, the state clears.
    QDir(machine.harness.applications() + QStringLiteral("/Charles.app")).removeRecursively();
    waitForTask(service.performAdoptionRetry(*replanned));
    QCOMPARE(machine.state(), std::nullopt);
    QVERIFY(machine.harness.runner->runs.isEmpty());
}

void tst_AdoptionFlow::permissionWaitsResumeOnActivation()
{
    AdoptionMachine machine;
    LocalHomebrewService& service = *machine.harness;
    machine.harness.permission = {Status::denied, Evidence::target};
    waitForTask(service.performAdoption(machine.charles));
    const std::optional<CaskAdoptionRequest> waiting = awaiting(machine.state(), true);
    QVERIFY(waiting);
    // Both spies start after the wait is in place, so they count what the activation causes and
    // not the steps that led here.
    QSignalSpy snapshots(&service, &LocalHomebrewService::installationSnapshotChanged);
    QSignalSpy changes(service.operationStore()->box(charlesToken), &CaskOperationBox::stateChanged);

    // Still denied: a refresh, and the wait goes on untouched.
    machine.harness.activation->activate();
    // The activation is handled asynchronously, hence the polling. The first probe came from
    // performAdoption, the second from the activation.
    QTRY_COMPARE(machine.harness.probedTargets.size(), 2);
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(awaiting(machine.state(), true), waiting);
    // Even writing an equal state again would be visible to observers, so the store must not
    // signal at all.
    QCOMPARE(changes.size(), 0);

    // Granted in the system settings: the confirmation, not the adoption itself.
    machine.harness.permission = {Status::granted, Evidence::target};
    machine.harness.activation->activate();
    QTRY_VERIFY(awaiting(machine.state(), false));
    QCOMPARE(awaiting(machine.state(), false), waiting);
    QVERIFY(machine.harness.runner->runs.isEmpty());

    // A plan that vanished while waiting clears the wait.
    service.operationStore()->apply(CaskOperationEvent::awaitPermission(*waiting), charlesToken);
    // The permission is still granted here, so with the bundle in place the wait would turn into a
    // confirmation. Removing it first leaves the vanished plan as the reason for the state to
    // clear.
    QDir(machine.harness.applications() + QStringLiteral("/Charles.app")).removeRecursively();
    machine.harness.activation->activate();
    QTRY_COMPARE(machine.state(), std::nullopt);
}

void tst_AdoptionFlow::viewEntryPoints()
{
    AdoptionMachine machine;
    LocalHomebrewService& service = *machine.harness;
    // Homebrew installed keka: no plan to adopt, so nothing happens.
    waitForTask(service.performAdoption(machine.keka));
    QCOMPARE(service.operationStore()->state(QStringLiteral("keka")), std::nullopt);
    QVERIFY(machine.harness.probedTargets.isEmpty());

    // Its replacement is a forced install, once confirmed.
    waitForTask(service.performReplacement(machine.keka));
    const std::optional<CaskAdoptionRequest> replacement
        = awaiting(service.operationStore()->state(QStringLiteral("keka")), false);
    QVERIFY(replacement);
    // Both intents go through the same retry; the execution in the plan picks the flag, `--adopt`
    // for charles in the test above and `--force` here.
    waitForTask(service.performAdoptionRetry(*replacement));
    QCOMPARE(machine.harness.runner->argumentLists(),
             QList<QStringList>{arguments({"install", "--cask", "keka", "--force"})});
    // The runner answers with exit 0 by default, and a successful run leaves no state behind,
    // whereas a failed one stays in the store.
    QCOMPARE(service.operationStore()->state(QStringLiteral("keka")), std::nullopt);
    // A completed replacement is counted under the same event as an adoption.
    QCOMPARE(trail_->events(QStringLiteral("Cask.adopted")).size(), 1);
}

// Creates a QCoreApplication without a GUI, enough for the event loop the waits rely on. The moc
// include below is needed because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_AdoptionFlow)
#include "tst_AdoptionFlow.moc"
