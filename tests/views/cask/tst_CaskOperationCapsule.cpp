/*
 * Tests the operation capsule in two layers. The first tests turn a state value into the optional
 * capsule model and compare its labels, byte text, fraction and flags, with no store involved. The
 * later ones use a fixture of their own: they check that a watcher bound to one cask's token
 * reports what happens in the store, and that its cancel reaches the executor and comes back as a
 * mark in the store.
 */
#include "OperationFixture.h"
#include "ViewTestSupport.h"

#include "views/cask/CaskOperationCapsuleModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

using State = std::optional<CaskOperationState>;

class tst_CaskOperationCapsule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyQueuedAndRunningShowACapsule();
    // Qt Test finds the rows of a test by the _data suffix, calls that slot first and then runs
    // the test once per row, so the two names must change together.
    void capsule_data();
    void capsule();
    void tintFollowsTheAction();
    void watcherFollowsABoxAddedLater();
    void cancel_data();
    void cancel();
};

namespace {

// Leaving out a byte count means unknown, which is not the same as 0. The token is fixed to
// firefox, the one the watcher test below also listens to.
CaskOperationProgress progress(CaskAction action, CaskOperationPhase phase, std::optional<qint64> done = std::nullopt,
                               std::optional<qint64> total = std::nullopt)
{
    return fixtureProgress(QStringLiteral("firefox"), action, phase, done, total);
}

} // namespace

void tst_CaskOperationCapsule::onlyQueuedAndRunningShowACapsule()
{
    CaskOperationFailure failure;
    failure.message = QStringLiteral("It failed.");
    // A capsule stands for work that is queued or running. No state, a failure and the two waiting
    // states give an empty optional, so callers must test the result before they use it.
    QVERIFY(!CaskOperationCapsuleModel::from(std::nullopt));
    QVERIFY(!CaskOperationCapsuleModel::from(CaskOperationState::failed(failure)));
    QVERIFY(!CaskOperationCapsuleModel::from(CaskOperationState::awaitingPermission({})));
    QVERIFY(!CaskOperationCapsuleModel::from(CaskOperationState::awaitingAdoption({})));

    const auto queued = CaskOperationCapsuleModel::from(CaskOperationState::queued(CaskAction::updating));
    QVERIFY(queued);
    QCOMPARE(queued->action, CaskAction::updating);
    QVERIFY(!queued->progress && !queued->canCancel && !queued->isCanceling);

    // The run is cancellable and has also been asked to stop. The request wins, so a second cancel
    // is not offered.
    const auto asked = CaskOperationCapsuleModel::from(
        CaskOperationState::running(progress(CaskAction::installing, CaskOperationPhase::downloading), true, true));
    QVERIFY(asked->isCanceling);
    QVERIFY(!asked->canCancel);
}

void tst_CaskOperationCapsule::capsule_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("bytes");
    // -1.0 stands for no fraction at all, as a real fraction lies between 0 and 1. An empty bytes
    // text likewise means that there is no byte progress.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("indeterminate");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<QString>("accessible");
    using A = CaskAction;
    using P = CaskOperationPhase;
    const auto running = [](const CaskOperationProgress& value, bool cancellable = true) {
        return State(CaskOperationState::running(value, cancellable, false));
    };
    QTest::newRow("queued for update all") << State(CaskOperationState::queued(A::updating)) << "Updating…" << ""
                                           << -1.0 << false << false << "Updating…";
    QTest::newRow("preparing") << running(progress(A::installing, P::preparing), false) << "Preparing…" << "" << -1.0
                               << false << false << "Preparing…";
    QTest::newRow("checking download") << running(progress(A::installing, P::checkingDownload)) << "Checking download…"
                                       << "" << -1.0 << true << true << "Checking download…";
    // A total of 0 counts as unknown, since a fraction would mean dividing 0 by 0. The capsule
    // falls back to indeterminate progress, as it does with no total in the next row.
    QTest::newRow("downloading, 0 of 0") << running(progress(A::installing, P::downloading, 0, 0)) << "Downloading…"
                                         << "" << -1.0 << true << true << "Downloading…";
    QTest::newRow("downloading, total unknown") << running(progress(A::installing, P::downloading, 5, std::nullopt))
                                                << "Downloading…" << "" << -1.0 << true << true << "Downloading…";
    QTest::newRow("downloading, a quarter") << running(progress(A::installing, P::downloading, 5, 20))
                                            << "Downloading · 5 / 20 B" << "5 / 20 B" << 0.25 << false << true
                                            << "Downloading, 5 / 20 B";
    // The done count is capped at the total, so 30 of 20 reads 20 / 20 B and gives 20 / 20 = 1.0,
    // not 1.5.
    QTest::newRow("more done than the total") << running(progress(A::updating, P::usingCachedDownload, 30, 20))
                                              << "Using cache · 20 / 20 B" << "20 / 20 B" << 1.0 << false << true
                                              << "Using cache, 20 / 20 B";
    // Counts of 5 and 20 are given here but must not show: verifying has neither byte text nor a
    // fraction.
    QTest::newRow("verifying") << running(progress(A::adopting, P::verifying, 5, 20)) << "Verifying…" << "" << -1.0
                               << false << false << "Verifying…";
    QTest::newRow("performing") << running(progress(A::installing, P::performing)) << "Installing…" << "" << -1.0
                                << false << false << "Installing…";
    // Built by hand because the helper above passes false for the request flag. Though 5 of 20
    // bytes are known, the request hides text, fraction and arrow.
    QTest::newRow("cancellation requested")
        << State(CaskOperationState::running(progress(A::installing, P::downloading, 5, 20), true, true))
        << "Canceling…" << "" << -1.0 << false << false << "Canceling…";
}

void tst_CaskOperationCapsule::capsule()
{
    QFETCH(State, state);
    QFETCH(QString, status);
    QFETCH(QString, bytes);
    QFETCH(double, fraction);
    QFETCH(bool, indeterminate);
    QFETCH(bool, arrow);
    QFETCH(QString, accessible);

    const auto model = CaskOperationCapsuleModel::from(state);
    QVERIFY(model);
    QCOMPARE(model->statusLabel(), status);
    QCOMPARE(model->byteProgress() ? model->byteProgress()->displayText() : QString(), bytes);
    QCOMPARE(model->progressFraction().value_or(-1.0), fraction);
    QCOMPARE(model->showsIndeterminateProgress(), indeterminate);
    QCOMPARE(model->showsDownloadIcon(), arrow);
    QCOMPARE(model->accessibilityLabel(), accessible);
}

void tst_CaskOperationCapsule::tintFollowsTheAction()
{
    const QList<std::pair<CaskAction, ColorToken>> expected = {
        {CaskAction::installing, ColorToken::accentText}, {CaskAction::adopting, ColorToken::accentText},
        {CaskAction::repairing, ColorToken::accentText},  {CaskAction::updating, ColorToken::amberText},
        {CaskAction::updatingHomebrew, ColorToken::amberText}, {CaskAction::opening, ColorToken::accent},
        {CaskAction::uninstalling, ColorToken::accent},   {CaskAction::queued, ColorToken::accent},
    };
    // QCOMPARE leaves the function at the first mismatch, so later pairs are then not checked.
    for (const auto& [action, tint] : expected)
        QCOMPARE(CaskOperationCapsuleModel{action}.tint(), tint);
}

void tst_CaskOperationCapsule::watcherFollowsABoxAddedLater()
{
    ScopedAppearance appearance;
    OperationFixture fixture;
    // Declared after the fixture, so it is destroyed first, while the backend it was given still
    // exists.
    CaskOperationWatcher watcher(fixture.backend(), QStringLiteral("firefox"));
    QSignalSpy changed(&watcher, &CaskOperationWatcher::changed);
    QVERIFY(!watcher.isActive());
    QVERIFY(!fixture.store().box(QStringLiteral("firefox")));

    fixture.store().apply(CaskOperationEvent::queue(CaskAction::installing), QStringLiteral("firefox"));
    QVERIFY(watcher.isActive());
    QCOMPARE(watcher.phase(), QStringLiteral("queued"));
    QCOMPARE(watcher.statusText(), QStringLiteral("Installing…"));

    // 300 of 1000 bytes give 300 / 1000 = 0.3. The text counts 1000 bytes to a KB and uses the
    // unit of the total for both numbers, hence 0.3 / 1 KB.
    fixture.store().apply(
        CaskOperationEvent::start(progress(CaskAction::installing, CaskOperationPhase::downloading, 300, 1000), true),
        QStringLiteral("firefox"));
    QCOMPARE(watcher.phase(), QStringLiteral("downloading"));
    QVERIFY(watcher.canCancel());
    QVERIFY(watcher.hasByteProgress());
    QCOMPARE(watcher.completedBytes(), 300.0);
    QCOMPARE(watcher.totalBytes(), 1000.0);
    QCOMPARE(watcher.fraction(), 0.3);
    QCOMPARE(watcher.byteText(), QStringLiteral("0.3 / 1 KB"));
    QCOMPARE(watcher.tint(), resolvedColor(ColorToken::accentText, false));

    // Other casks' events do not disturb it; the end of the run clears it.
    const int before = changed.count();
    fixture.store().apply(CaskOperationEvent::queue(CaskAction::updating), QStringLiteral("zed"));
    QCOMPARE(changed.count(), before);
    fixture.store().apply(CaskOperationEvent::clear(), QStringLiteral("firefox"));
    QVERIFY(!watcher.isActive());
    QCOMPARE(watcher.phase(), QString());
    QVERIFY(!watcher.canCancel());

    // The clear above and this appearance change together add two signals to the count taken
    // before zed's event, which added none. The tint is a resolved color, so a change of
    // appearance concerns the watcher too.
    appearance.desktop().set(true, true);
    QCOMPARE(changed.count(), before + 2);
}

void tst_CaskOperationCapsule::cancel_data()
{
    QTest::addColumn<QString>("fixtureCase");
    QTest::addColumn<bool>("processKnown");
    QTest::addColumn<bool>("executorAsked");
    QTest::addColumn<bool>("requested");
    QTest::newRow("cancellable, process known") << "downloadingBytes" << true << true << true;
    QTest::newRow("cancellable, no process") << "downloadingBytes" << false << true << false;
    QTest::newRow("not cancellable") << "preparing" << true << false << false;
    // The mark is there from the start, and the executor must not be asked a second time.
    QTest::newRow("already asked") << "canceling" << true << false << true;
    QTest::newRow("queued") << "queued" << true << false << false;
}

void tst_CaskOperationCapsule::cancel()
{
    QFETCH(QString, fixtureCase);
    QFETCH(bool, processKnown);
    QFETCH(bool, executorAsked);
    QFETCH(bool, requested);
    ScopedAppearance appearance;
    OperationFixture fixture;
    CaskOperationWatcher* watcher = fixture.watcher(fixtureCase);
    if (processKnown)
        fixture.executor().running.insert(fixtureCase);
    else
        fixture.executor().running.remove(fixtureCase);

    watcher->cancel();

    QCOMPARE(fixture.executor().cancelled, executorAsked ? QStringList{fixtureCase} : QStringList{});
    const auto state = fixture.store().state(fixtureCase);
    // A queued cask has a state but no running part, so the null check makes its request count as
    // false.
    const auto* running = state ? state->asRunning() : nullptr;
    QCOMPARE(running && running->cancellationRequested, requested);
    QCOMPARE(watcher->isCanceling(), requested);
}

QTEST_MAIN(tst_CaskOperationCapsule)
#include "tst_CaskOperationCapsule.moc"
