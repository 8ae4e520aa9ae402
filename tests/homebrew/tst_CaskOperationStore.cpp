/*
 * Exercises a live CaskOperationStore through its events and checks what observers see. An event
 * is applied under a token and changes the state in that token's box; from the boxes and the
 * update-all run the store derives its other answers, such as whether an action may start, whether
 * anything is active and which status line to show. Each test builds its own store, so nothing
 * carries over. Signal spies count emissions, and the counts are cumulative within a test. A box
 * can be spied on only after a first event has created it.
 */
#include "homebrew/CaskOperationStore.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

namespace {

// The display name is the token itself, which is why the status test expects "Preparing acme…".
CaskOperationProgress progress(const QString& token, CaskAction action,
                               CaskOperationPhase phase = CaskOperationPhase::preparing)
{
    CaskOperationProgress value;
    value.token = token;
    value.displayName = token;
    value.action = action;
    value.phase = phase;
    return value;
}

// Calls with the same token give equal requests, so a test can rebuild the request it stored and
// compare the two.
CaskAdoptionRequest adoption(const QString& token)
{
    Cask cask;
    cask.token = token;
    cask.version = QStringLiteral("1.0");
    return CaskAdoptionRequest{cask, CaskAdoptionIntent::planned, CaskAdoptionPlan{}};
}

CaskOperationFailure failure()
{
    CaskOperationFailure value;
    value.message = QStringLiteral("It went wrong.");
    return value;
}

// The states a token can be brought to, by the events that bring it there.
enum class Prepared { nothing, cleared, queued, running, awaitingPermission, awaitingAdoption, failed };

// Brings one token into the wanted state with a single event. The token goes both into the event's
// content and to apply.
void prepare(CaskOperationStore& store, const QString& token, Prepared state)
{
    switch (state) {
    // No event at all, so the token has no box. The cleared case differs: it leaves a box with an
    // empty state.
    case Prepared::nothing: break;
    case Prepared::cleared: store.apply(CaskOperationEvent::clear(), token); break;
    case Prepared::queued: store.apply(CaskOperationEvent::queue(CaskAction::updating), token); break;
    case Prepared::running:
        store.apply(CaskOperationEvent::start(progress(token, CaskAction::installing), false), token);
        break;
    case Prepared::awaitingPermission: store.apply(CaskOperationEvent::awaitPermission(adoption(token)), token); break;
    case Prepared::awaitingAdoption: store.apply(CaskOperationEvent::awaitAdoption(adoption(token)), token); break;
    case Prepared::failed: store.apply(CaskOperationEvent::fail(failure()), token); break;
    }
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, and lets Prepared be used as a test
// data column.
Q_DECLARE_METATYPE(Prepared)

class tst_CaskOperationStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstEventCreatesTheBoxEvenWhenNothingChanges();
    void eachTokenHasItsOwnBoxAndEqualStatesAreNotAnnounced();
    void canStart_data();
    void canStart();
    void homebrewUpdateBlocksEveryCaskAndUpdateAll();
    void updateAllLifecycle();
    void activeOperationsCountOnlyQueuedRunningAndUpdateAll();
    void pendingPermissionRequestsListOnlyAwaitingPermission();
    void currentStatusFollowsRunningCasksAndUpdateAll();
};

void tst_CaskOperationStore::firstEventCreatesTheBoxEvenWhenNothingChanges()
{
    CaskOperationStore store;
    QSignalSpy added(&store, &CaskOperationStore::boxAdded);
    // Looking up an unknown token gives null and does not create a box.
    QCOMPARE(store.box(QStringLiteral("acme")), nullptr);

    // Clearing a token that has no operation changes no state, but the box must still be created
    // and announced once.
    store.apply(CaskOperationEvent::clear(), QStringLiteral("acme"));

    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toString(), QStringLiteral("acme"));
    CaskOperationBox* box = store.box(QStringLiteral("acme"));
    QVERIFY(box);
    QVERIFY(!box->state());
    QVERIFY(!store.state(QStringLiteral("acme")));

    QSignalSpy changed(box, &CaskOperationBox::stateChanged);
    store.apply(CaskOperationEvent::clear(), QStringLiteral("acme"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(added.count(), 1);
    // The same object is kept for later events, so a pointer or connection an observer holds to
    // the box stays good.
    QCOMPARE(store.box(QStringLiteral("acme")), box);
}

void tst_CaskOperationStore::eachTokenHasItsOwnBoxAndEqualStatesAreNotAnnounced()
{
    CaskOperationStore store;
    const QString first = QStringLiteral("first");
    const QString second = QStringLiteral("second");
    // Both boxes must exist before the spies below can attach, so the changes made by these two
    // starts are not counted.
    store.apply(CaskOperationEvent::start(progress(first, CaskAction::installing), true), first);
    store.apply(CaskOperationEvent::start(progress(second, CaskAction::installing), true), second);
    QSignalSpy firstChanged(store.box(first), &CaskOperationBox::stateChanged);
    QSignalSpy secondChanged(store.box(second), &CaskOperationBox::stateChanged);

    auto downloading = progress(first, CaskAction::installing, CaskOperationPhase::downloading);
    downloading.completedBytes = 500;
    downloading.totalBytes = 1000;
    // Sent twice with equal content: the first changes the state, the second leaves an equal
    // state, so one signal is expected.
    store.apply(CaskOperationEvent::progress(downloading), first);
    store.apply(CaskOperationEvent::progress(downloading), first);

    QCOMPARE(firstChanged.count(), 1);
    QCOMPARE(secondChanged.count(), 0);
    QCOMPARE(store.state(first), std::optional(CaskOperationState::running(downloading, true, false)));
    // Reads the state through the property system as well. A property of another type would
    // convert to an empty optional and fail against the running state.
    QCOMPARE(store.box(first)->property("state").value<std::optional<CaskOperationState>>(), store.state(first));

    // Events that leave the state as it is announce nothing.
    store.apply(CaskOperationEvent::start(progress(first, CaskAction::updating), false), first);
    store.apply(CaskOperationEvent::queue(CaskAction::updating), first);
    QCOMPARE(firstChanged.count(), 1);

    // Phase and flags change in one step, so the count rises by one only, from 1 to 2. The other
    // box stays silent throughout.
    store.apply(CaskOperationEvent::requestCancellation(), first);
    QCOMPARE(firstChanged.count(), 2);
    QCOMPARE(store.state(first)->asRunning()->progress.phase, CaskOperationPhase::canceling);
    QCOMPARE(secondChanged.count(), 0);
}

// Rows whose action is installing ask about the same cask that was prepared. Rows for
// updatingHomebrew check whether that cask's state holds back the Homebrew update.
void tst_CaskOperationStore::canStart_data()
{
    QTest::addColumn<Prepared>("state");
    QTest::addColumn<CaskAction>("action");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("install, no box") << Prepared::nothing << CaskAction::installing << true;
    QTest::newRow("install, cleared") << Prepared::cleared << CaskAction::installing << true;
    // A queued cask may start, since starting is how it leaves the queue. Only a running one is
    // refused.
    QTest::newRow("install, queued") << Prepared::queued << CaskAction::installing << true;
    QTest::newRow("install, running") << Prepared::running << CaskAction::installing << false;
    QTest::newRow("install, awaiting permission") << Prepared::awaitingPermission << CaskAction::installing << true;
    QTest::newRow("install, awaiting adoption") << Prepared::awaitingAdoption << CaskAction::installing << true;
    QTest::newRow("install, failed") << Prepared::failed << CaskAction::installing << true;
    // The Homebrew update is stricter than an installation: a cask that is merely queued already
    // blocks it.
    QTest::newRow("Homebrew update, cask queued") << Prepared::queued << CaskAction::updatingHomebrew << false;
    QTest::newRow("Homebrew update, cask running") << Prepared::running << CaskAction::updatingHomebrew << false;
    // A failed cask, or one waiting for permission, is not active and does not hold the update
    // back.
    QTest::newRow("Homebrew update, cask failed") << Prepared::failed << CaskAction::updatingHomebrew << true;
    QTest::newRow("Homebrew update, cask awaiting permission")
        << Prepared::awaitingPermission << CaskAction::updatingHomebrew << true;
}

void tst_CaskOperationStore::canStart()
{
    QFETCH(Prepared, state);
    QFETCH(CaskAction, action);
    QFETCH(bool, allowed);

    CaskOperationStore store;
    prepare(store, QStringLiteral("acme"), state);
    QCOMPARE(store.canStart(action, QStringLiteral("acme")), allowed);
}

void tst_CaskOperationStore::homebrewUpdateBlocksEveryCaskAndUpdateAll()
{
    // The Homebrew update goes through the same events and boxes as a cask, under a token of its
    // own.
    const QString homebrew = QStringLiteral("tarnova-homebrew");
    // Queued and running must block equally, so both ways in are tried, each with a new store.
    for (bool running : {false, true}) {
        CaskOperationStore store;
        QSignalSpy active(&store, &CaskOperationStore::isHomebrewUpdateActiveChanged);
        if (running)
            store.apply(CaskOperationEvent::start(progress(homebrew, CaskAction::updatingHomebrew), false), homebrew);
        else
            store.apply(CaskOperationEvent::queue(CaskAction::updatingHomebrew), homebrew);

        QVERIFY(store.isHomebrewUpdateActive());
        QCOMPARE(active.count(), 1);
        // The token acme has no box here, so the refusal can come only from the Homebrew update.
        QVERIFY(!store.canStart(CaskAction::installing, QStringLiteral("acme")));
        // A refused call returns false and must not leave the store marked as updating all.
        QVERIFY(!store.beginUpdateAll());
        QVERIFY(!store.isUpdatingAll());

        // Clearing the Homebrew operation lifts the block at once, with a second signal for the
        // change back.
        store.apply(CaskOperationEvent::clear(), homebrew);
        QVERIFY(!store.isHomebrewUpdateActive());
        QCOMPARE(active.count(), 2);
        QVERIFY(store.canStart(CaskAction::installing, QStringLiteral("acme")));
    }
}

void tst_CaskOperationStore::updateAllLifecycle()
{
    CaskOperationStore store;
    QSignalSpy updating(&store, &CaskOperationStore::isUpdatingAllChanged);
    QSignalSpy progressChanged(&store, &CaskOperationStore::updateAllProgressChanged);
    const CaskUpdateAllProgress second{2, 5, QStringLiteral("acme"), QStringLiteral("Acme Editor")};

    // Progress set before beginUpdateAll is dropped without a signal.
    store.setUpdateAllProgress(second);
    QVERIFY(!store.updateAllProgress());
    QCOMPARE(progressChanged.count(), 0);

    QVERIFY(store.beginUpdateAll());
    // A second begin is refused while the first run is still open, and the signal count stays at
    // 1.
    QVERIFY(!store.beginUpdateAll());
    QCOMPARE(updating.count(), 1);
    // A new run has no progress until the first setUpdateAllProgress.
    QVERIFY(!store.updateAllProgress());
    // Update all does not by itself refuse a cask, but refuses a Homebrew update.
    QVERIFY(store.canStart(CaskAction::installing, QStringLiteral("other")));
    QVERIFY(!store.canStart(CaskAction::updatingHomebrew, QStringLiteral("tarnova-homebrew")));

    // The second call passes an equal value, so only the first one is announced.
    store.setUpdateAllProgress(second);
    store.setUpdateAllProgress(second);
    QCOMPARE(progressChanged.count(), 1);
    QCOMPARE(store.updateAllProgress(), std::optional(second));

    // Ending also discards the progress, so both signals fire once more.
    store.endUpdateAll();
    QVERIFY(!store.isUpdatingAll());
    QVERIFY(!store.updateAllProgress());
    QCOMPARE(updating.count(), 2);
    QCOMPARE(progressChanged.count(), 2);

    // Ending again when no run is open has no effect and emits nothing.
    store.endUpdateAll();
    QCOMPARE(updating.count(), 2);
    QCOMPARE(progressChanged.count(), 2);
}

void tst_CaskOperationStore::activeOperationsCountOnlyQueuedRunningAndUpdateAll()
{
    CaskOperationStore store;
    QSignalSpy active(&store, &CaskOperationStore::hasActiveOperationsChanged);

    // These three states have ended or wait for a decision, so they do not count as active.
    prepare(store, QStringLiteral("failed"), Prepared::failed);
    prepare(store, QStringLiteral("waiting"), Prepared::awaitingPermission);
    prepare(store, QStringLiteral("deciding"), Prepared::awaitingAdoption);
    QVERIFY(!store.hasActiveOperations());
    QCOMPARE(active.count(), 0);

    prepare(store, QStringLiteral("queued"), Prepared::queued);
    QVERIFY(store.hasActiveOperations());
    // The answer is already true, so a second active cask emits nothing: the signal follows the
    // yes or no, not the number of casks.
    prepare(store, QStringLiteral("running"), Prepared::running);
    QCOMPARE(active.count(), 1);

    // The running cask still counts, so the answer stays true. Only when that one fails does it
    // turn false.
    store.apply(CaskOperationEvent::clear(), QStringLiteral("queued"));
    QCOMPARE(active.count(), 1);
    store.apply(CaskOperationEvent::fail(failure()), QStringLiteral("running"));
    QVERIFY(!store.hasActiveOperations());
    QCOMPARE(active.count(), 2);

    // No cask is queued or running at this point, so the update-all run alone makes the store
    // active and blocks a Homebrew update.
    QVERIFY(store.beginUpdateAll());
    QVERIFY(store.hasActiveOperations());
    QCOMPARE(active.count(), 3);
    QVERIFY(!store.canStart(CaskAction::updatingHomebrew, QStringLiteral("tarnova-homebrew")));
    store.endUpdateAll();
    QVERIFY(!store.hasActiveOperations());
    QCOMPARE(active.count(), 4);
}

void tst_CaskOperationStore::pendingPermissionRequestsListOnlyAwaitingPermission()
{
    CaskOperationStore store;
    QVERIFY(store.pendingPermissionRequests().isEmpty());
    // Only the first of the three may appear. The second holds the same kind of request but waits
    // for adoption, not for permission.
    prepare(store, QStringLiteral("waiting"), Prepared::awaitingPermission);
    prepare(store, QStringLiteral("deciding"), Prepared::awaitingAdoption);
    prepare(store, QStringLiteral("failed"), Prepared::failed);

    const auto requests = store.pendingPermissionRequests();
    // The map is keyed by token, and its value is the request that was passed in with the event.
    QCOMPARE(requests.keys(), QList<QString>{QStringLiteral("waiting")});
    QCOMPARE(requests.value(QStringLiteral("waiting")), adoption(QStringLiteral("waiting")));
}

void tst_CaskOperationStore::currentStatusFollowsRunningCasksAndUpdateAll()
{
    CaskOperationStore store;
    QSignalSpy status(&store, &CaskOperationStore::currentStatusChanged);
    // Neither a queued nor a failed cask produces a status line.
    prepare(store, QStringLiteral("queued"), Prepared::queued);
    prepare(store, QStringLiteral("failed"), Prepared::failed);
    QVERIFY(!store.currentStatus());
    QCOMPARE(status.count(), 0);

    const QString token = QStringLiteral("acme");
    store.apply(CaskOperationEvent::start(progress(token, CaskAction::installing), false), token);
    QCOMPARE(status.count(), 1);
    QCOMPARE(store.currentStatus()->label, QStringLiteral("Preparing acme…"));

    // A change that the status line does not show announces nothing.
    store.apply(CaskOperationEvent::setCancellable(true), token);
    QCOMPARE(status.count(), 1);

    // A run without progress has nothing to show yet, so the status stays with the running cask.
    QVERIFY(store.beginUpdateAll());
    QCOMPARE(status.count(), 1);
    // Now the run takes over the status line although acme is still running. The values 1 and 3
    // become "1 of 3", followed by the display name.
    store.setUpdateAllProgress({1, 3, token, QStringLiteral("Acme Editor")});
    QCOMPARE(status.count(), 2);
    QCOMPARE(store.currentStatus()->label, QStringLiteral("Updating 1 of 3 · Acme Editor"));

    // The order matters for the count. Clearing acme is hidden behind the update-all text, so only
    // the end of the run is announced. Ending the run first would bring back "Preparing acme…" and
    // cost an extra signal.
    store.apply(CaskOperationEvent::clear(), token);
    store.endUpdateAll();
    QVERIFY(!store.currentStatus());
    QCOMPARE(status.count(), 3);
}

QTEST_GUILESS_MAIN(tst_CaskOperationStore)
#include "tst_CaskOperationStore.moc"
