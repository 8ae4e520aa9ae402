#include "HomebrewGlobalTurn.h"

#include "DeferredEvent.h"

#include <QCoroFuture>
#include <QPointer>

namespace tarnova {

HomebrewGlobalTurn& HomebrewGlobalTurn::shared()
{
    static HomebrewGlobalTurn turn;
    return turn;
}

QCoro::Task<bool> HomebrewGlobalTurn::acquire(TurnRequest request)
{
    if (refuses(request))
        co_return false;
    if (!busy_) {
        busy_ = true;
        announceRuns();
        co_return true;
    }
    // Resumed by release(), holding the turn unless refused; busy_ stays
    // true all along for the holder.
    co_return co_await Waiter{*this, request};
}

void HomebrewGlobalTurn::release()
{
    while (!waiters_.empty()) {
        Waiter* next = waiters_.front();
        waiters_.pop_front();
        const bool granted = !refuses(next->request);
        next->granted = granted;
        // Either goes on from the event loop, not inside the releaser.
        resumeFromEventLoop(next->handle);
        if (granted) {
            announceRuns();
            return;
        }
    }
    busy_ = false;
    announceRuns();
}

void HomebrewGlobalTurn::waitForEarlierRuns(QFuture<void> ended)
{
    if (ended.isFinished())
        return;
    setWaitingForEarlierRuns(true);
    holdUntil(std::move(ended));
}

QCoro::Task<> HomebrewGlobalTurn::holdUntil(QFuture<void> ended)
{
    // The turn may go before the runs end (a test's own turn); its waiters
    // then go with it.
    const QPointer<HomebrewGlobalTurn> self(this);
    // Not this process's new work: the runs are under way already.
    auto acquiring = acquire(TurnRequest::furtherStep);
    co_await acquiring;
    heldForEarlierRuns_ = true;
    announceRuns();
    co_await ended;
    if (!self)
        co_return;
    heldForEarlierRuns_ = false;
    setWaitingForEarlierRuns(false);
    release();
    Q_EMIT earlierRunsEnded();
}

bool HomebrewGlobalTurn::hasRunsOfThisProcess() const
{
    return busy_ && !(heldForEarlierRuns_ && waiters_.empty());
}

void HomebrewGlobalTurn::announceRuns()
{
    if (const bool runs = hasRunsOfThisProcess(); runs != announcedRuns_) {
        announcedRuns_ = runs;
        Q_EMIT runsOfThisProcessChanged();
    }
}

void HomebrewGlobalTurn::setWaitingForEarlierRuns(bool waiting)
{
    if (waiting == waitingForEarlierRuns_)
        return;
    waitingForEarlierRuns_ = waiting;
    Q_EMIT waitingForEarlierRunsChanged();
}

} // namespace tarnova
