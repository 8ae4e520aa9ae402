/*
 * Applies events to one box per cask and keeps the values derived from all boxes announced. apply
 * runs the reducer, the box stores and signals a real change, and announceAggregates then signals
 * those derived values that moved. The update-all flag and progress feed the same derived values,
 * so their setters end in the same call.
 */
#include "CaskOperationStore.h"

namespace tarnova {

// The new state is stored before the signal, so a directly connected slot reads it already. The
// result tells the store whether the aggregates need another look.
bool CaskOperationBox::setState(std::optional<CaskOperationState> state)
{
    if (state == state_)
        return false;
    state_ = std::move(state);
    Q_EMIT stateChanged();
    return true;
}

CaskOperationStore::CaskOperationStore(QObject* parent) : QObject(parent) {}

void CaskOperationStore::apply(const CaskOperationEvent& event, const QString& token)
{
    CaskOperationBox* target = boxes_.value(token);
    if (!target) {
        // The box is registered before boxAdded and still holds no state at that point, so a
        // listener can fetch it and connect in time for the first stateChanged. The store is its
        // parent and deletes it; clearing a cask empties the box but keeps it.
        target = new CaskOperationBox(this);
        boxes_.insert(token, target);
        Q_EMIT boxAdded(token);
    }
    if (target->setState(reduce(target->state(), event)))
        announceAggregates();
}

std::optional<CaskOperationState> CaskOperationStore::state(const QString& token) const
{
    const CaskOperationBox* found = boxes_.value(token);
    return found ? found->state() : std::nullopt;
}

CaskOperationBox* CaskOperationStore::box(const QString& token) const
{
    return boxes_.value(token);
}

bool CaskOperationStore::isHomebrewUpdateActive() const
{
    for (const CaskOperationBox* each : boxes_) {
        const auto& state = each->state();
        if (!state)
            continue;
        if (const auto* queued = std::get_if<CaskOperationState::Queued>(&state->value);
            queued && queued->action == CaskAction::updatingHomebrew)
            return true;
        // A queued update counts as well as a running one, so other casks are held back before it
        // begins.
        if (const auto* running = state->asRunning(); running && running->progress.action == CaskAction::updatingHomebrew)
            return true;
    }
    return false;
}

// Casks that failed or wait for the user do not count as active.
bool CaskOperationStore::hasActiveOperations() const
{
    if (isUpdatingAll_)
        return true;
    for (const CaskOperationBox* each : boxes_) {
        const auto& state = each->state();
        if (state
            && (std::holds_alternative<CaskOperationState::Queued>(state->value)
                || std::holds_alternative<CaskOperationState::Running>(state->value)))
            return true;
    }
    return false;
}

QHash<QString, CaskAdoptionRequest> CaskOperationStore::pendingPermissionRequests() const
{
    QHash<QString, CaskAdoptionRequest> requests;
    for (auto each = boxes_.cbegin(); each != boxes_.cend(); ++each) {
        const auto& state = each.value()->state();
        if (!state)
            continue;
        if (const auto* awaiting = std::get_if<CaskOperationState::AwaitingPermission>(&state->value))
            requests.insert(each.key(), awaiting->request);
    }
    return requests;
}

// A Homebrew update needs everything idle, and once queued it counts as activity itself. Other
// actions are blocked by a Homebrew update or by their own cask already running; a queued cask may
// start.
bool CaskOperationStore::canStart(CaskAction action, const QString& token) const
{
    if (action == CaskAction::updatingHomebrew)
        return !hasActiveOperations();
    if (isHomebrewUpdateActive())
        return false;
    const auto current = state(token);
    return !(current && current->asRunning());
}

bool CaskOperationStore::beginUpdateAll()
{
    if (isUpdatingAll_ || isHomebrewUpdateActive())
        return false;
    isUpdatingAll_ = true;
    Q_EMIT isUpdatingAllChanged();
    announceAggregates();
    return true;
}

void CaskOperationStore::setUpdateAllProgress(const CaskUpdateAllProgress& progress)
{
    // An absent progress compares unequal to any value, so the first report gets through.
    if (!isUpdatingAll_ || updateAllProgress_ == progress)
        return;
    updateAllProgress_ = progress;
    Q_EMIT updateAllProgressChanged();
    announceAggregates();
}

// Calling this with nothing under way emits nothing. Aggregates are announced after both values
// are reset, so their readers do not see half of the change.
void CaskOperationStore::endUpdateAll()
{
    bool changed = false;
    if (isUpdatingAll_) {
        isUpdatingAll_ = false;
        changed = true;
        Q_EMIT isUpdatingAllChanged();
    }
    if (updateAllProgress_) {
        updateAllProgress_.reset();
        changed = true;
        Q_EMIT updateAllProgressChanged();
    }
    if (changed)
        announceAggregates();
}

std::optional<CaskOperationStatus> CaskOperationStore::currentStatus() const
{
    QList<CaskOperationProgress> running;
    // The hash yields boxes in no particular order, which activityStatus accepts.
    for (const CaskOperationBox* each : boxes_)
        if (const auto& state = each->state(); state && state->asRunning())
            running.append(state->asRunning()->progress);
    return activityStatus(std::move(running), updateAllProgress_);
}

// Has to run after each change to a box or to the update-all values. Each result is compared with
// the last one announced: when one of two running casks finishes, hasActiveOperations stays true
// and is not signalled, though the status may be.
void CaskOperationStore::announceAggregates()
{
    if (const bool active = hasActiveOperations(); active != announcedHasActiveOperations_) {
        // Recorded before emitting, so a slot that applies another event and re-enters here does
        // not announce the same value again.
        announcedHasActiveOperations_ = active;
        Q_EMIT hasActiveOperationsChanged();
    }
    if (const bool updating = isHomebrewUpdateActive(); updating != announcedHomebrewUpdateActive_) {
        announcedHomebrewUpdateActive_ = updating;
        Q_EMIT isHomebrewUpdateActiveChanged();
    }
    if (auto status = currentStatus(); status != announcedStatus_) {
        announcedStatus_ = std::move(status);
        Q_EMIT currentStatusChanged();
    }
}

} // namespace tarnova
