/*
 * Tests the state machine of a single cask operation as a pure function:
 * CaskOperationStore::reduce takes the current state and an event and returns the next state, with
 * no store object involved. An empty optional stands for a cask without an operation. The reduce
 * table crosses events with one sample of each kind of state, built by the helpers at the top. A
 * second table covers state equality, on which the first relies for its verdicts, and a last test
 * covers the order in which recovery actions are listed.
 */
#include "homebrew/CaskOperationStore.h"

#include <QtTest>

using namespace tarnova;

using State = std::optional<CaskOperationState>;

namespace {

CaskOperationProgress progress(CaskOperationPhase phase, const QString& token = QStringLiteral("acme-editor"),
                               CaskAction action = CaskAction::installing)
{
    CaskOperationProgress value;
    value.token = token;
    value.displayName = QStringLiteral("Acme Editor");
    value.action = action;
    value.phase = phase;
    // Only downloading carries amounts. A move from downloading to verifying therefore also shows
    // whether the old amounts are dropped.
    if (phase == CaskOperationPhase::downloading) {
        value.completedBytes = 1'200'000;
        value.totalBytes = 3'400'000;
    }
    return value;
}

// Everything but the intent is fixed, so two requests with the same intent compare equal and two
// with different intents do not.
CaskAdoptionRequest adoption(CaskAdoptionIntent intent)
{
    Cask cask;
    cask.token = QStringLiteral("acme-editor");
    cask.name = {QStringLiteral("Acme Editor")};
    cask.version = QStringLiteral("2.4.1");
    CaskAdoptionPlan plan;
    plan.installedVersion = QStringLiteral("2.4.1");
    plan.homebrewVersion = QStringLiteral("2.4.1");
    plan.versionRelationship = CaskAdoptionVersionRelationship::same;
    return CaskAdoptionRequest{cask, intent, plan};
}

// The title is an optional because a missing title and an empty one are different values;
// equality_data has a row for that.
CaskOperationFailure failure(const QString& message, std::optional<QString> title = std::nullopt,
                             QList<CaskRecoveryAction> recoveries = {})
{
    CaskOperationFailure value;
    value.kind = CaskOperationFailure::Kind::brewCommand;
    value.message = message;
    value.title = std::move(title);
    // Inserting one at a time passes the caller's order on to the container, which the equality
    // and ordering tests need.
    for (CaskRecoveryAction action : recoveries)
        value.recoveries.insert(action);
    return value;
}

// Text for failure messages. Byte counts that are absent print as -1. Awaiting states show only
// the intent and failures only the message, so a difference in another member does not appear in
// the text.
QString describe(const State& state)
{
    if (!state)
        return QStringLiteral("none");
    // Each alternative of the variant picks its branch at compile time. The final else takes
    // whatever is left and reads value.failure, so a new alternative without that member stops the
    // build here until it gets a branch.
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CaskOperationState::Queued>)
                return QStringLiteral("queued(%1)").arg(int(value.action));
            else if constexpr (std::is_same_v<T, CaskOperationState::Running>)
                return QStringLiteral("running(%1 %2 action %3 phase %4 bytes %5/%6, canCancel %7, requested %8)")
                    .arg(value.progress.token, value.progress.displayName)
                    .arg(int(value.progress.action))
                    .arg(int(value.progress.phase))
                    .arg(value.progress.completedBytes.value_or(-1))
                    .arg(value.progress.totalBytes.value_or(-1))
                    .arg(value.canCancel)
                    .arg(value.cancellationRequested);
            else if constexpr (std::is_same_v<T, CaskOperationState::AwaitingPermission>)
                return QStringLiteral("awaitingPermission(%1)").arg(int(value.request.intent));
            else if constexpr (std::is_same_v<T, CaskOperationState::AwaitingAdoption>)
                return QStringLiteral("awaitingAdoption(%1)").arg(int(value.request.intent));
            else
                return QStringLiteral("failed(%1)").arg(value.failure.message);
        },
        state->value);
}

} // namespace

class tst_CaskOperationState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reduce_data();
    void reduce();
    void equality_data();
    void equality();
    void recoveriesAreOfferedInDeclarationOrder();
};

void tst_CaskOperationState::reduce_data()
{
    QTest::addColumn<State>("current");
    QTest::addColumn<CaskOperationEvent>("event");
    QTest::addColumn<State>("expected");

    const auto downloading = progress(CaskOperationPhase::downloading);
    const auto verifying = progress(CaskOperationPhase::verifying);
    // Copied from downloading so that it keeps the amounts 1'200'000 and 3'400'000: a cancel
    // request changes the phase and the flags, not the byte counts.
    auto canceling = downloading;
    canceling.phase = CaskOperationPhase::canceling;

    const State none;
    const State queued = CaskOperationState::queued(CaskAction::updating);
    // The two flags are canCancel and cancellationRequested, in that order. The next state differs
    // from this one only in canCancel, and the requested state has the control withdrawn and the
    // request recorded.
    const State cancellable = CaskOperationState::running(downloading, true, false);
    const State fixed = CaskOperationState::running(downloading, false, false);
    const State requested = CaskOperationState::running(canceling, false, true);
    const State awaitingPermission = CaskOperationState::awaitingPermission(adoption(CaskAdoptionIntent::planned));
    const State awaitingAdoption = CaskOperationState::awaitingAdoption(adoption(CaskAdoptionIntent::planned));
    const State failed = CaskOperationState::failed(failure(QStringLiteral("earlier")));

    // One sample per kind of state, plus a running one with a pending cancel. Running without
    // cancel is not in the list, so start and requestCancellation add their own row for it.
    const QList<std::pair<const char*, State>> everyState = {
        {"none", none},
        {"queued", queued},
        {"running", cancellable},
        {"running, cancel requested", requested},
        {"awaiting permission", awaitingPermission},
        {"awaiting adoption", awaitingAdoption},
        {"failed", failed},
    };
    // Joins event and state into the row name, for example "queue on failed", so that a failing
    // row identifies itself.
    auto row = [](const char* event, const char* current) -> QTestData& {
        return QTest::addRow("%s on %s", event, current);
    };

    // queue: only none and failed are replaced; a second queue keeps the first action.
    for (const auto& [name, current] : everyState) {
        const bool replaced = !current || current == failed;
        // Where the state is kept, the expected value still holds the action updating although the
        // event says installing. The State(...) wrapper gives both branches of the conditional the
        // same type.
        row("queue", name) << current << CaskOperationEvent::queue(CaskAction::installing)
                           << (replaced ? State(CaskOperationState::queued(CaskAction::installing)) : current);
    }

    // start: never restarts a running cask.
    for (const auto& [name, current] : everyState) {
        // The empty state must be ruled out before asRunning is called on the optional's content.
        const bool running = current && current->asRunning();
        // A state that is not running takes its progress and canCancel from the event and begins
        // with no cancel requested. A pending cancel also counts as running, so a new start cannot
        // wipe it out.
        row("start", name) << current << CaskOperationEvent::start(verifying, true)
                           << (running ? current : State(CaskOperationState::running(verifying, true, false)));
    }
    row("start", "running without cancel") << fixed << CaskOperationEvent::start(verifying, true) << fixed;

    // progress: takes the whole new progress of the same token and action, keeps both flags.
    row("progress", "none") << none << CaskOperationEvent::progress(verifying) << none;
    // Progress cannot create or revive an operation: unless the cask is running, the report is
    // dropped and the state stays as it was.
    row("progress", "queued") << queued << CaskOperationEvent::progress(verifying) << queued;
    // The verifying progress has no byte counts, so the earlier 1'200'000 of 3'400'000 must vanish
    // instead of being merged in.
    row("progress", "running") << cancellable << CaskOperationEvent::progress(verifying)
                               << State(CaskOperationState::running(verifying, true, false));
    // The phase moves from canceling to verifying, yet the flags stay false and true. The request
    // is remembered by its flag, not by the phase.
    row("progress", "running, cancel requested") << requested << CaskOperationEvent::progress(verifying)
                                                 << State(CaskOperationState::running(verifying, false, true));
    // The token inside the progress must match the running one, or the report is ignored.
    row("progress of another token", "running")
        << cancellable
        << CaskOperationEvent::progress(progress(CaskOperationPhase::verifying, QStringLiteral("other")))
        << cancellable;
    // The same token is not enough: a report for an update must not overwrite a running
    // installation.
    row("progress of another action", "running")
        << cancellable
        << CaskOperationEvent::progress(
               progress(CaskOperationPhase::verifying, QStringLiteral("acme-editor"), CaskAction::updating))
        << cancellable;
    row("progress", "awaiting permission") << awaitingPermission << CaskOperationEvent::progress(verifying)
                                           << awaitingPermission;
    row("progress", "awaiting adoption") << awaitingAdoption << CaskOperationEvent::progress(verifying)
                                         << awaitingAdoption;
    row("progress", "failed") << failed << CaskOperationEvent::progress(verifying) << failed;

    // setCancellable: a requested cancellation keeps the control away.
    row("setCancellable(true)", "running without cancel") << fixed << CaskOperationEvent::setCancellable(true)
                                                          << cancellable;
    row("setCancellable(false)", "running") << cancellable << CaskOperationEvent::setCancellable(false) << fixed;
    // Once a cancel is requested, canCancel stays false even if the event asks for true, so the
    // request cannot be made a second time.
    row("setCancellable(true)", "running, cancel requested")
        << requested << CaskOperationEvent::setCancellable(true) << requested;
    row("setCancellable(false)", "running, cancel requested")
        << requested << CaskOperationEvent::setCancellable(false) << requested;
    // Without a running operation there is no flag to set, and the event must not create one.
    row("setCancellable(true)", "none") << none << CaskOperationEvent::setCancellable(true) << none;
    row("setCancellable(true)", "queued") << queued << CaskOperationEvent::setCancellable(true) << queued;
    row("setCancellable(true)", "failed") << failed << CaskOperationEvent::setCancellable(true) << failed;

    // awaitPermission, awaitAdoption and fail overwrite any state.
    const auto replacement = adoption(CaskAdoptionIntent::replacement);
    // The message differs from the "earlier" of the failed sample, so the row "fail on failed"
    // shows a real replacement. The replacement intent does the same for the two awaiting states.
    const auto newFailure = failure(QStringLiteral("later"));
    for (const auto& [name, current] : everyState) {
        row("awaitPermission", name) << current << CaskOperationEvent::awaitPermission(replacement)
                                     << State(CaskOperationState::awaitingPermission(replacement));
        row("awaitAdoption", name) << current << CaskOperationEvent::awaitAdoption(replacement)
                                   << State(CaskOperationState::awaitingAdoption(replacement));
        row("fail", name) << current << CaskOperationEvent::fail(newFailure)
                          << State(CaskOperationState::failed(newFailure));
    }

    // requestCancellation acts once, and only while the Cancel control is offered.
    row("requestCancellation", "running") << cancellable << CaskOperationEvent::requestCancellation() << requested;
    row("requestCancellation", "running without cancel") << fixed << CaskOperationEvent::requestCancellation()
                                                         << fixed;
    // The cancellable sample is skipped because its result differs and has its own row above. The
    // sample with a pending cancel remains, which covers a repeated request.
    for (const auto& [name, current] : everyState) {
        if (current != cancellable)
            row("requestCancellation", name) << current << CaskOperationEvent::requestCancellation() << current;
    }

    // Clearing works from any sample, a running one included, and leaves the empty state.
    for (const auto& [name, current] : everyState)
        row("clear", name) << current << CaskOperationEvent::clear() << none;
}

void tst_CaskOperationState::reduce()
{
    QFETCH(State, current);
    QFETCH(CaskOperationEvent, event);
    QFETCH(State, expected);

    // Called on the class, so nothing but the two arguments can influence the result.
    const State next = CaskOperationStore::reduce(current, event);
    QVERIFY2(next == expected, qPrintable(describe(next) + QStringLiteral(" != ") + describe(expected)));
}

// Each unequal pair differs in a single respect, so a failing row points at the member or the case
// that the comparison missed.
void tst_CaskOperationState::equality_data()
{
    QTest::addColumn<State>("first");
    QTest::addColumn<State>("second");
    QTest::addColumn<bool>("equal");

    // The same two actions in both orders; the order of insertion must not count.
    const QList<CaskRecoveryAction> forward = {CaskRecoveryAction::adoptExisting,
                                               CaskRecoveryAction::replaceWithHomebrew};
    const QList<CaskRecoveryAction> backward = {CaskRecoveryAction::replaceWithHomebrew,
                                                CaskRecoveryAction::adoptExisting};
    QTest::newRow("recoveries inserted in another order")
        << State(CaskOperationState::failed(failure(QStringLiteral("m"), std::nullopt, forward)))
        << State(CaskOperationState::failed(failure(QStringLiteral("m"), std::nullopt, backward))) << true;
    QTest::newRow("absent against empty title")
        << State(CaskOperationState::failed(failure(QStringLiteral("m"))))
        << State(CaskOperationState::failed(failure(QStringLiteral("m"), QString()))) << false;

    // Both progress values keep completedBytes at 1'200'000. Only the total differs, absent in one
    // and 0 in the other, and these must not be treated as the same.
    auto absentBytes = progress(CaskOperationPhase::downloading);
    absentBytes.totalBytes.reset();
    auto zeroBytes = absentBytes;
    zeroBytes.totalBytes = 0;
    QTest::newRow("absent against zero byte count")
        << State(CaskOperationState::running(absentBytes, true, false))
        << State(CaskOperationState::running(zeroBytes, true, false)) << false;
    QTest::newRow("running flags differ")
        << State(CaskOperationState::running(absentBytes, true, false))
        << State(CaskOperationState::running(absentBytes, false, false)) << false;

    // The difference lies two levels down, in the plan inside the request, so the comparison has
    // to reach nested members.
    auto otherPlan = adoption(CaskAdoptionIntent::planned);
    otherPlan.plan.installedVersion = QStringLiteral("2.4.0");
    QTest::newRow("adoption plans differ in one member")
        << State(CaskOperationState::awaitingAdoption(adoption(CaskAdoptionIntent::planned)))
        << State(CaskOperationState::awaitingAdoption(otherPlan)) << false;
    // The content is identical, so only the kind of state can tell the two apart.
    QTest::newRow("same request, different cases")
        << State(CaskOperationState::awaitingAdoption(adoption(CaskAdoptionIntent::planned)))
        << State(CaskOperationState::awaitingPermission(adoption(CaskAdoptionIntent::planned))) << false;
    QTest::newRow("none against queued") << State() << State(CaskOperationState::queued(CaskAction::queued)) << false;
    QTest::newRow("none against none") << State() << State() << true;
}

void tst_CaskOperationState::equality()
{
    QFETCH(State, first);
    QFETCH(State, second);
    QFETCH(bool, equal);

    // Compared in both directions, since equality has to be symmetric.
    QCOMPARE(first == second, equal);
    QCOMPARE(second == first, equal);
}

// The actions go in as settings, repair, adopt and must come out as adopt, repair, settings: the
// order is fixed and does not depend on how the failure was put together.
void tst_CaskOperationState::recoveriesAreOfferedInDeclarationOrder()
{
    const auto value = failure(QStringLiteral("m"), std::nullopt,
                               {CaskRecoveryAction::openAppManagementSettings, CaskRecoveryAction::repairAndReinstall,
                                CaskRecoveryAction::adoptExisting});
    const QList<CaskRecoveryAction> expected = {CaskRecoveryAction::adoptExisting,
                                                CaskRecoveryAction::repairAndReinstall,
                                                CaskRecoveryAction::openAppManagementSettings};
    QCOMPARE(value.orderedRecoveries(), expected);
}

QTEST_GUILESS_MAIN(tst_CaskOperationState)
#include "tst_CaskOperationState.moc"
