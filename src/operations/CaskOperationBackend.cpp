/*
 * Passes a cancel request on to the executor and notes it in the operation store, once the store
 * shows that the operation can take it.
 */
#include "CaskOperationBackend.h"

#include "homebrew/CaskOperationStore.h"
#include "homebrew/HomebrewCommandExecuting.h"

namespace tarnova {

CaskOperationBackend::CaskOperationBackend(CaskOperationStore& store, HomebrewCommandExecuting& executor,
                                           QObject* parent)
    : QObject(parent), store_(store), executor_(executor)
{
}

bool CaskOperationBackend::cancel(const QString& token)
{
    const auto state = store_.state(token);
    const auto* running = state ? state->asRunning() : nullptr;
    if (!running || !running->canCancel || running->cancellationRequested)
        return false;
    // The executor goes first: had it nothing to cancel, the store must not show a cancellation.
    if (!executor_.cancel(token))
        return false;
    store_.apply(CaskOperationEvent::requestCancellation(), token);
    return true;
}

} // namespace tarnova
