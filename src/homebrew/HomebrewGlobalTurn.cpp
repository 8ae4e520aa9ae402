#include "HomebrewGlobalTurn.h"

#include "DeferredEvent.h"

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
        co_return;
    }
    // Resumed by release() holding the turn; busy_ stays true all along.
    co_await Waiter{*this};
}

void HomebrewGlobalTurn::release()
{
    if (waiters_.empty()) {
        busy_ = false;
        return;
    }
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    // The next holder starts from the event loop, not inside the releaser.
    resumeFromEventLoop(next);
}

} // namespace tarnova
