/*
 * Holds the transition rules for one cask's operation state, along with the text keys for actions
 * and the ordering of a failure's recoveries. reduce hands the event to Reducer, whose overload
 * for that event type returns the next state. An event that does not apply gives back the current
 * state unchanged, which the store's comparison then treats as no change, so nothing is announced.
 */
#include "CaskOperationState.h"

#include "CaskOperationStore.h"

namespace tarnova {

// The switch has no default, which lets the compiler warn when a new action lacks a key. The last
// return serves only values outside the enumeration.
QString actionKey(CaskAction action)
{
    switch (action) {
    case CaskAction::opening: return QStringLiteral("opening");
    case CaskAction::installing: return QStringLiteral("installing");
    case CaskAction::adopting: return QStringLiteral("adopting");
    case CaskAction::updating: return QStringLiteral("updating");
    case CaskAction::updatingHomebrew: return QStringLiteral("updating-homebrew");
    case CaskAction::uninstalling: return QStringLiteral("uninstalling");
    case CaskAction::repairing: return QStringLiteral("repairing");
    case CaskAction::queued: return QStringLiteral("queued");
    }
    return QStringLiteral("queued");
}

// A QSet has no stable order, so the fixed array is walked and filtered by membership; an action
// missing from that array would not be returned.
QList<CaskRecoveryAction> CaskOperationFailure::orderedRecoveries() const
{
    QList<CaskRecoveryAction> ordered;
    for (CaskRecoveryAction action : allCaskRecoveryActions)
        if (recoveries.contains(action))
            ordered.append(action);
    return ordered;
}

namespace {

using State = std::optional<CaskOperationState>;
using Running = CaskOperationState::Running;

// Borrows the current state by reference, so it must not outlive the call to reduce. std::visit
// needs an overload for each event type, and a new one without it fails to compile.
struct Reducer {
    const State& current;

    // Null both when nothing is going on and when the state is some other case, so callers need
    // just one check.
    const Running* running() const { return current ? current->asRunning() : nullptr; }

    State operator()(const CaskOperationEvent::Queue& event) const
    {
        // Only an idle or failed cask is queued; anything under way keeps its state.
        if (!current || std::holds_alternative<CaskOperationState::Failed>(current->value))
            return CaskOperationState::queued(event.action);
        return current;
    }

    State operator()(const CaskOperationEvent::Start& event) const
    {
        // A running cask is never restarted.
        if (running())
            return current;
        return CaskOperationState::running(event.progress, event.canCancel, false);
    }

    State operator()(const CaskOperationEvent::Progress& event) const
    {
        const Running* run = running();
        // Token and action must both match the running operation, so a late report arriving after
        // it ended or gave way to another action is dropped.
        if (!run || event.progress.token != run->progress.token || event.progress.action != run->progress.action)
            return current;
        // The reported progress replaces the held one whole, including phase and byte counts,
        // while both flags carry over from the running state.
        return CaskOperationState::running(event.progress, run->canCancel, run->cancellationRequested);
    }

    State operator()(const CaskOperationEvent::SetCancellable& event) const
    {
        const Running* run = running();
        if (!run)
            return current;
        // A requested cancellation keeps the control away.
        return CaskOperationState::running(run->progress, event.cancellable && !run->cancellationRequested,
                                           run->cancellationRequested);
    }

    State operator()(const CaskOperationEvent::AwaitPermission& event) const
    {
        return CaskOperationState::awaitingPermission(event.request);
    }

    State operator()(const CaskOperationEvent::AwaitAdoption& event) const
    {
        return CaskOperationState::awaitingAdoption(event.request);
    }

    State operator()(const CaskOperationEvent::Fail& event) const { return CaskOperationState::failed(event.failure); }

    State operator()(const CaskOperationEvent::RequestCancellation&) const
    {
        const Running* run = running();
        // A repeated request changes nothing, nor does one made while cancelling is not offered.
        if (!run || !run->canCancel || run->cancellationRequested)
            return current;
        CaskOperationProgress progress = run->progress;
        progress.phase = CaskOperationPhase::canceling;
        // Withdraws the control and records the request, which SetCancellable then respects for
        // the rest of the run.
        return CaskOperationState::running(progress, false, true);
    }

    State operator()(const CaskOperationEvent::Clear&) const { return std::nullopt; }
};

} // namespace

std::optional<CaskOperationState> CaskOperationStore::reduce(const std::optional<CaskOperationState>& current,
                                                             const CaskOperationEvent& event)
{
    return std::visit(Reducer{current}, event.value);
}

} // namespace tarnova
