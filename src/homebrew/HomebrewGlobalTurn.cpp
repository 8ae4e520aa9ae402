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

QCoro::Task<> HomebrewGlobalTurn::acquire()
{
    if (!busy_) {
        busy_ = true;
        announceRuns();
        co_return;
    }
    // Resumed by release() holding the turn; busy_ stays true all along.
    co_await Waiter{*this};
}

void HomebrewGlobalTurn::release()
{
    if (waiters_.empty()) {
        busy_ = false;
        announceRuns();
        return;
    }
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    announceRuns();
    // The next holder starts from the event loop, not inside the releaser.
    resumeFromEventLoop(next);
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
    auto acquiring = acquire();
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
