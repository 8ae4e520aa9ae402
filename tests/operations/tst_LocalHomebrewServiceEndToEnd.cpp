// Every operation end to end through the real chain: the live executor and
// process runner run a fake `brew` on a pseudo-terminal in a temporary
// prefix; it prints what real brew printed and changes a real Caskroom and
// application folder, which the real scanner then reads.

#include "LiveMachine.h"

#include "homebrew/SystemHomebrewCommandExecutor.h"

#include "AnalyticsTrail.h"
#include "ChildProcesses.h"
#include "FifoGate.h"
#include "TestSupport.h"

#include <QProcess>
#include <QPromise>
#include <QSignalSpy>

using namespace tarnova;
using namespace tarnova::test;


// The slots build a LiveMachine of their own, put casks or applications on its disk before
// start(), and drive the service through its public calls. They then compare several accounts of
// the same outcome: the log of brew runs, the operation store, the scanned installation and local
// state, and the analytics events. The two members replace state shared by the whole process, so
// init() renews them before each slot and data row.
class tst_LocalHomebrewServiceEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void install();
    void update();
    void uninstallWithZap();
    void forcedUninstallOfAnApplicationThatIsGone();
    void repair();
    void adoptAnApplicationPlacedByHand();
    void updateAllGoesOnAfterAFailure();
    void cancelDuringADownload();
    void administratorPassword_data();
    void administratorPassword();
    void brewThatCannotStart();
    void runsLeftByAnEarlierCopyAreReadOnceTheyEnd();

private:
    // Declared before trail_ and so destroyed after it: the trail needs the test store for as long
    // as it lives.
    std::unique_ptr<ScopedStandardDefaults> standard_;
    std::unique_ptr<AnalyticsTrail> trail_;
};

void tst_LocalHomebrewServiceEndToEnd::initTestCase()
{
    // Has to come before a brew runs. A download whose parent shell has died then becomes a child
    // of this process, and processIsGone() can reap it; cancelDuringADownload depends on that.
    adoptOrphanedDescendants();
}

void tst_LocalHomebrewServiceEndToEnd::init()
{
    // The service writes its settings to the standard store: each case starts with an empty one.
    trail_.reset();
    standard_.reset(); // parks the old store before the new one takes its place
    standard_ = std::make_unique<ScopedStandardDefaults>();
    // Built last, because its constructor writes the endpoint and both consents to the standard
    // store, which must be the new one by then.
    trail_ = std::make_unique<AnalyticsTrail>();
}

void tst_LocalHomebrewServiceEndToEnd::cleanupTestCase()
{
    // Closes the reporting client while the last test store is still in place; standard_ itself is
    // left to the destructor.
    trail_.reset();
}

void tst_LocalHomebrewServiceEndToEnd::install()
{
    LiveMachine machine;
    LocalHomebrewService& service = machine.start();
    QCOMPARE(service.brewVersion(), QStringLiteral("5.0.14-37-g3583022"));
    QCOMPARE(machine.localState(QStringLiteral("vlc")).installationSource, std::nullopt);

    waitForTask(service.performInstall(LiveMachine::catalogued(QStringLiteral("vlc"))));

    // The whole log is compared here: the version query with blank variables, then a single
    // install. Later cases skip the query with mid(1) or look at last() alone.
    QCOMPARE(machine.brewLog(), (QStringList{QStringLiteral("--version | autoremove= ask="),
                                             logLine("install --cask vlc")}));
    // A failure stays in the store as a state, so nullopt rules one out. A cancelled run leaves
    // nullopt too, which is why the installed version is checked as well.
    QCOMPARE(machine.state(QStringLiteral("vlc")), std::nullopt);
    QCOMPARE(machine.installation(QStringLiteral("vlc"))->installedVersion, QStringLiteral("2.2.4"));
    const CaskLocalState local = machine.localState(QStringLiteral("vlc"));
    QCOMPARE(local.installationSource, CaskInstallationSource::homebrew);
    QVERIFY(local.canOpen);
    QVERIFY(!local.isZombie);
    QCOMPARE(trail_->eventNames(), (QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.installed")}));
    QCOMPARE(QDir(machine.harness.askpassFolder()).entryList(QDir::Files), QStringList());
}

void tst_LocalHomebrewServiceEndToEnd::update()
{
    LiveMachine machine;
    machine.harness.installOnDisk(QStringLiteral("qlstephen"), QStringLiteral("1.4.4"));
    LocalHomebrewService& service = machine.start();
    // 1.4.4 is on disk and the upgrade brings 1.5.1, so the flag has to be set here and cleared by
    // the scan after the run.
    QVERIFY(machine.localState(QStringLiteral("qlstephen")).hasAvailableUpdate);
    // This setting is what adds --greedy to the logged command; updateAllGoesOnAfterAFailure
    // leaves it alone and logs a plain "upgrade --cask qlstephen".
    service.setGreedyUpdates(true);

    waitForTask(service.performUpgrade(QStringLiteral("qlstephen")));

    QCOMPARE(machine.brewLog().last(), logLine("upgrade --cask qlstephen --greedy"));
    QCOMPARE(machine.state(QStringLiteral("qlstephen")), std::nullopt);
    QCOMPARE(machine.installation(QStringLiteral("qlstephen"))->installedVersion, QStringLiteral("1.5.1"));
    QVERIFY(!machine.localState(QStringLiteral("qlstephen")).hasAvailableUpdate);
    QCOMPARE(trail_->events(QStringLiteral("Cask.updated")).size(), 1);
}

void tst_LocalHomebrewServiceEndToEnd::uninstallWithZap()
{
    LiveMachine machine;
    machine.harness.installOnDisk(QStringLiteral("darktable"), QStringLiteral("4.6.1"), {QStringLiteral("darktable.app")});
    LocalHomebrewService& service = machine.start();
    QCOMPARE(machine.localState(QStringLiteral("darktable")).installationSource, CaskInstallationSource::homebrew);
    service.setZapOnUninstall(true);
    // Asks for the arguments before anything runs, to show that the setting alone adds --zap. The
    // log below then proves that the same arguments reached brew.
    QCOMPARE(service.uninstallArguments(QStringLiteral("darktable")), arguments({"uninstall", "--cask", "darktable", "--zap"}));

    waitForTask(service.performUninstall(QStringLiteral("darktable")));

    QCOMPARE(machine.brewLog().last(), logLine("uninstall --cask darktable --zap"));
    QCOMPARE(machine.state(QStringLiteral("darktable")), std::nullopt);
    QCOMPARE(machine.installation(QStringLiteral("darktable")), std::nullopt);
    // Looks at the disk itself, independently of the scanner, whose view the checks around it
    // test.
    QVERIFY(!QFile::exists(machine.harness.applications() + QStringLiteral("/darktable.app")));
    QCOMPARE(machine.localState(QStringLiteral("darktable")).installationSource, std::nullopt);
    QCOMPARE(trail_->events(QStringLiteral("Cask.uninstalled")).size(), 1);
}

void tst_LocalHomebrewServiceEndToEnd::forcedUninstallOfAnApplicationThatIsGone()
{
    LiveMachine machine;
    // Same cask, version and application as in uninstallWithZap; the final false makes the
    // difference, and the scan now reports a zombie.
    machine.harness.installOnDisk(QStringLiteral("darktable"), QStringLiteral("4.6.1"), {QStringLiteral("darktable.app")},
                                  false);
    LocalHomebrewService& service = machine.start();
    QVERIFY(machine.installation(QStringLiteral("darktable"))->isZombie);
    // A left-over is uninstalled with force even from the plain button.
    QCOMPARE(service.uninstallArguments(QStringLiteral("darktable")),
             arguments({"uninstall", "--cask", "darktable", "--force"}));

    waitForTask(service.performForceUninstall(QStringLiteral("darktable")));

    QCOMPARE(machine.brewLog().last(), logLine("uninstall --cask darktable --force"));
    QCOMPARE(machine.state(QStringLiteral("darktable")), std::nullopt);
    QCOMPARE(machine.installation(QStringLiteral("darktable")), std::nullopt);
    // value(0) on an empty list gives an empty map, so a missing event fails this comparison
    // instead of crashing the test. The origin tells this forced path apart from a plain
    // uninstall.
    QCOMPARE(trail_->events(QStringLiteral("Cask.uninstalled")).value(0).value(QStringLiteral("origin")),
             QStringLiteral("repair"));
}

void tst_LocalHomebrewServiceEndToEnd::repair()
{
    LiveMachine machine;
    machine.harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.28"), {QStringLiteral("Keka.app")});
    LocalHomebrewService& service = machine.start();

    // One call leads to three brew runs. The fetch comes first, so the download has been made
    // before the installed copy is removed.
    waitForTask(service.performRepair(QStringLiteral("keka")));

    // The forced uninstall keeps the formulae and fails, having removed
    // everything: it is forgiven and the install goes on.
    QCOMPARE(machine.brewLog().mid(1), (QStringList{logLine("fetch --cask keka"),
                                                    logLine("uninstall --cask keka --force", "1"),
                                                    logLine("install --cask keka")}));
    QCOMPARE(machine.state(QStringLiteral("keka")), std::nullopt);
    // The forgiven uninstall shows up as a recovery between start and success. The list is
    // compared whole, so an additional Cask.actionFailed would fail the test.
    QCOMPARE(trail_->eventNames(), (QStringList{QStringLiteral("Cask.actionStarted"), QStringLiteral("Cask.actionRecovered"),
                                                QStringLiteral("Cask.repaired")}));
    QVERIFY(!machine.installation(QStringLiteral("keka"))->isZombie);
    QVERIFY(machine.localState(QStringLiteral("keka")).canOpen);
}

void tst_LocalHomebrewServiceEndToEnd::adoptAnApplicationPlacedByHand()
{
    LiveMachine machine;
    // The application has no Homebrew record, so the scan must attribute it to an external source
    // until the adoption is done.
    const QString charles = machine.harness.placeApplication(QStringLiteral("Charles.app"), QStringLiteral("4.2"));
    // A marker inside the bundle: it is still there at the end only if the adoption keeps this
    // very application and does not put a fresh copy in its place.
    writeFile(charles + QStringLiteral("/Contents/Resources/settings-of-the-user"), "kept");
    LocalHomebrewService& service = machine.start();
    QCOMPARE(machine.localState(QStringLiteral("charles")).installationSource, CaskInstallationSource::externalApplication);

    // The real probe tries the application itself and finds it may change it.
    waitForTask(service.performAdoption(LiveMachine::catalogued(QStringLiteral("charles"))));
    // The first call ends with a question instead of an install. The state is kept in a named
    // local because confirmation points into it and would dangle if it pointed into a temporary.
    const std::optional<CaskOperationState> asked = machine.state(QStringLiteral("charles"));
    const auto* confirmation = asked ? std::get_if<CaskOperationState::AwaitingAdoption>(&asked->value) : nullptr;
    QVERIFY(confirmation);
    QCOMPARE(confirmation->request.plan.execution, CaskAdoptionExecution::adoptApplication);
    // The one entry is the version query: no brew command may run before the user has agreed.
    QCOMPARE(machine.brewLog().size(), 1);

    // The request held by the waiting state is handed back unchanged, which carries the plan just
    // checked into the actual run.
    waitForTask(service.performAdoptionRetry(confirmation->request));

    QCOMPARE(machine.brewLog().last(), logLine("install --cask charles --adopt"));
    QCOMPARE(machine.state(QStringLiteral("charles")), std::nullopt);
    QCOMPARE(machine.localState(QStringLiteral("charles")).installationSource, CaskInstallationSource::homebrew);
    QCOMPARE(readFile(charles + QStringLiteral("/Contents/Resources/settings-of-the-user")), QByteArray("kept"));
    QCOMPARE(trail_->events(QStringLiteral("Cask.adopted")).size(), 1);
}

void tst_LocalHomebrewServiceEndToEnd::updateAllGoesOnAfterAFailure()
{
    LiveMachine machine;
    machine.harness.installOnDisk(QStringLiteral("qlstephen"), QStringLiteral("1.4.4"));
    machine.harness.installOnDisk(QStringLiteral("keka"), QStringLiteral("1.1.27"), {QStringLiteral("Keka.app")});
    machine.harness.installOnDisk(QStringLiteral("suspicious-package"), QStringLiteral("4.0"),
                                  {QStringLiteral("Suspicious Package.app")});
    LocalHomebrewService& service = machine.start();
    CaskOperationStore& store = *service.operationStore();
    QList<std::optional<CaskUpdateAllProgress>> progress;
    // Reads the store at the moment of each signal, so the list keeps the steps in between, which
    // are gone again once the task has ended.
    connect(&store, &CaskOperationStore::updateAllProgressChanged, this,
            [&] { progress.append(store.updateAllProgress()); });

    waitForTask(service.performUpdateAll(
        {QStringLiteral("qlstephen"), QStringLiteral("keka"), QStringLiteral("suspicious-package")}));

    // The third command is the proof that the failure of keka in the middle does not end the
    // batch. The runs follow the order of the list passed in.
    QCOMPARE(machine.brewLog().mid(1), (QStringList{logLine("upgrade --cask qlstephen"), logLine("upgrade --cask keka"),
                                                    logLine("upgrade --cask suspicious-package")}));
    // Positions count from 1, so keka, second of three, gives {2, 3}. Its failure adds no step of
    // its own, and the closing nullopt marks the end of the batch.
    QCOMPARE(progress, (QList<std::optional<CaskUpdateAllProgress>>{
                           CaskUpdateAllProgress{1, 3, QStringLiteral("qlstephen"), QStringLiteral("QLStephen")},
                           CaskUpdateAllProgress{2, 3, QStringLiteral("keka"), QStringLiteral("Keka")},
                           CaskUpdateAllProgress{3, 3, QStringLiteral("suspicious-package"), QStringLiteral("Suspicious Package")},
                           std::nullopt}));
    QVERIFY(!store.isUpdatingAll());
    QCOMPARE(machine.installation(QStringLiteral("qlstephen"))->installedVersion, QStringLiteral("1.5.1"));
    QCOMPARE(machine.installation(QStringLiteral("suspicious-package"))->installedVersion, QStringLiteral("4.1"));
    // The failed cask must still be found at its old version, while its neighbours have moved from
    // 1.4.4 to 1.5.1 and from 4.0 to 4.1.
    QCOMPARE(machine.installation(QStringLiteral("keka"))->installedVersion, QStringLiteral("1.1.27"));
    // Of the three casks, keka alone keeps a state after the batch, so its failure can still be
    // shown.
    const std::optional<CaskOperationFailure> failure = failureOf(machine.state(QStringLiteral("keka")));
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::brewCommand);
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).value(0).value(QStringLiteral("failureClass")),
             QStringLiteral("missing-artifact-source"));
    QCOMPARE(machine.state(QStringLiteral("qlstephen")), std::nullopt);
    QCOMPARE(machine.state(QStringLiteral("suspicious-package")), std::nullopt);
}

void tst_LocalHomebrewServiceEndToEnd::cancelDuringADownload()
{
    LiveMachine machine;
    // Must exist before the install begins: it keeps the fake download under way, which gives the
    // steps below a running operation to look at and cancel.
    writeFile(machine.inPrefix(QStringLiteral("hold-download")));
    LocalHomebrewService& service = machine.start();
    CaskOperationStore& store = *service.operationStore();

    bool done = false;
    // waitForTask() would return only after the install had ended. Here the task runs on while the
    // test goes ahead, and the flag tells when it is over.
    markingDone(service.performInstall(LiveMachine::catalogued(QStringLiteral("vlc"))), &done);
    // Gives a copy of the running state, or nullopt when the cask has no state or is in another
    // one. The copy is needed because the state it is taken from is a local that ends with the
    // call.
    const auto running = [&] {
        const std::optional<CaskOperationState> state = store.state(QStringLiteral("vlc"));
        return state && state->asRunning() ? std::optional(*state->asRunning()) : std::nullopt;
    };
    QTRY_VERIFY(running() && running()->progress.phase == CaskOperationPhase::checkingDownload);
    QVERIFY(running()->canCancel);
    // Waits until the download has written its identifier. Without this the file could still be
    // missing, readProcessIdentifier() would return 0, and processIsGone(0) below would be true
    // without having checked a process.
    QTRY_VERIFY(readProcessIdentifier(machine.inPrefix(QStringLiteral("download.pid"))) > 0);

    // What the capsule's Cancel button does.
    auto& executor = dynamic_cast<SystemHomebrewCommandExecutor&>(service.mutationCoordinator()->commandExecutor());
    QVERIFY(executor.cancel(QStringLiteral("vlc")));
    store.apply(CaskOperationEvent::requestCancellation(), QStringLiteral("vlc"));
    // Read before the event loop turns again: the operation still counts as running, in its
    // canceling phase, until the task itself ends.
    QCOMPARE(running()->progress.phase, CaskOperationPhase::canceling);
    QTRY_VERIFY(done);

    QCOMPARE(store.state(QStringLiteral("vlc")), std::nullopt);
    // A cancel is neither a success nor a failure, so no second event may follow the start.
    QCOMPARE(trail_->eventNames(), QStringList{QStringLiteral("Cask.actionStarted")});
    QCOMPARE(machine.installation(QStringLiteral("vlc")), std::nullopt);
    // The task may be over before the system has removed the processes, hence the retries. Both
    // are checked, since ending brew alone could leave its download running.
    QTRY_VERIFY(processIsGone(readProcessIdentifier(machine.inPrefix(QStringLiteral("brew.pid")))));
    QTRY_VERIFY(processIsGone(readProcessIdentifier(machine.inPrefix(QStringLiteral("download.pid")))));
    QCOMPARE(executor.runningProcess(QStringLiteral("vlc")), std::nullopt);
}

void tst_LocalHomebrewServiceEndToEnd::administratorPassword_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("failureClass");
    // The typed text equals the password that the test writes to the prefix, and an empty
    // failureClass means that the install must succeed.
    QTest::newRow("the right password") << QByteArray("correct horse") << QString();
    // With nothing typed no user-answer file is written, which is how the prompt comes to be
    // cancelled.
    QTest::newRow("the prompt cancelled") << QByteArray() << QStringLiteral("sudo-declined");
}

void tst_LocalHomebrewServiceEndToEnd::administratorPassword()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, failureClass);
    LiveMachine machine;
    writeFile(machine.inPrefix(QStringLiteral("administrator-password")), "correct horse\n");
    if (!typed.isEmpty())
        writeFile(machine.inPrefix(QStringLiteral("user-answer")), typed + '\n');
    LocalHomebrewService& service = machine.start();

    waitForTask(service.performInstall(LiveMachine::catalogued(QStringLiteral("firefox"))));

    // The prompt named the cask, and the script and its marker are gone.
    QCOMPARE(readFile(machine.inPrefix(QStringLiteral("askpass-cask"))), QByteArray("firefox\n"));
    // QDir::Hidden is needed to see names that begin with a dot, which entryList() otherwise
    // leaves out.
    QCOMPARE(QDir(machine.harness.askpassFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (failureClass.isEmpty()) {
        QCOMPARE(machine.state(QStringLiteral("firefox")), std::nullopt);
        QCOMPARE(machine.localState(QStringLiteral("firefox")).installationSource, CaskInstallationSource::homebrew);
        return;
    }
    const std::optional<CaskOperationFailure> failure = failureOf(machine.state(QStringLiteral("firefox")));
    QVERIFY(failure);
    QCOMPARE(trail_->events(QStringLiteral("Cask.actionFailed")).value(0).value(QStringLiteral("failureClass")),
             failureClass);
    // The expected text is built from an error with two blank fields, so the message must follow
    // from the kind of failure and not from what those fields held in the real run.
    QCOMPARE(failure->message, LocalHomebrewError::brewCommandFailed({{}, 1, {}, HomebrewFailureKind::sudoDeclined})
                                   .errorDescription());
    QCOMPARE(machine.installation(QStringLiteral("firefox")), std::nullopt);
}

void tst_LocalHomebrewServiceEndToEnd::brewThatCannotStart()
{
    LiveMachine machine;
    // Its interpreter is missing: the system refuses to start it.
    writeExecutable(machine.harness.brew(), "#!/nonexistent/interpreter\n");
    // Started only after brew has been overwritten, so that the version query meets the broken
    // file too and yields nullopt.
    LocalHomebrewService& service = machine.start();
    QCOMPARE(service.brewVersion(), std::nullopt);

    waitForTask(service.performInstall(LiveMachine::catalogued(QStringLiteral("vlc"))));

    const std::optional<CaskOperationFailure> failure = failureOf(machine.state(QStringLiteral("vlc")));
    QVERIFY(failure);
    QCOMPARE(failure->kind, CaskOperationFailure::Kind::brewCommand);
    QVERIFY(!failure->message.isEmpty());
    QCOMPARE(machine.installation(QStringLiteral("vlc")), std::nullopt);
    // A start that fails has to close its operation like any other ending; otherwise the store
    // would go on reporting it as active.
    QVERIFY(!service.mutationCoordinator()->operationStore()->hasActiveOperations());
}

void tst_LocalHomebrewServiceEndToEnd::runsLeftByAnEarlierCopyAreReadOnceTheyEnd()
{
    LiveMachine machine;
    HomebrewGlobalTurn turn;
    // The service is given this test's own turn, so that the wait registered on it below is one
    // that the service takes notice of.
    LocalHomebrewService& service = machine.start([&turn](LocalHomebrewDependencies& d) { d.globalTurn = &turn; });
    QCOMPARE(machine.installation(QStringLiteral("vlc")), std::nullopt);

    // An install that the copy before this one left under way as it quit:
    // it goes on once the gate opens, outside this process's own runs.
    FifoGate gate(machine.inPrefix(QStringLiteral("gate")));
    QProcess leftBehind;
    // Turns the end of the process into a future, the form in which waitForEarlierRuns() takes it.
    QPromise<void> ended;
    ended.start();
    connect(&leftBehind, &QProcess::finished, this, [&ended] { ended.finish(); });
    // After the script, "sh" becomes $0, the gate's path $1 and brew $2. The shell blocks on the
    // gate until it is released; exec then replaces it with brew, so the exit code read below is
    // brew's own.
    leftBehind.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("read go < \"$1\"; exec \"$2\" install --cask vlc"),
                      QStringLiteral("sh"), gate.path(), machine.harness.brew()});
    QVERIFY(leftBehind.waitForStarted());
    turn.waitForEarlierRuns(ended.future());
    // Set up after start() and before the gate opens: it misses nothing the run causes and does
    // not count what the start published.
    QSignalSpy published(&service, &LocalHomebrewService::installationSnapshotChanged);

    gate.release();
    QVERIFY(leftBehind.waitForFinished());
    QCOMPARE(leftBehind.exitCode(), 0);
    // Read again as after any run: the cask is Homebrew's now.
    QTRY_VERIFY(machine.installation(QStringLiteral("vlc")));
    // Exactly one new snapshot: the end of the earlier run must cause one read, not several.
    QCOMPARE(published.size(), 1);
    QCOMPARE(machine.installation(QStringLiteral("vlc"))->installedVersion, QStringLiteral("2.2.4"));
    QCOMPARE(machine.localState(QStringLiteral("vlc")).installationSource, CaskInstallationSource::homebrew);
    // The turn has to be free again once the earlier run is over, or it would still count as
    // taken.
    QVERIFY(!turn.isBusy());
}

QTEST_GUILESS_MAIN(tst_LocalHomebrewServiceEndToEnd)
#include "tst_LocalHomebrewServiceEndToEnd.moc"
