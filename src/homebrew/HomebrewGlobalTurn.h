#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>

namespace tarnova {

// The process-wide turn that lets one `brew` run at a time: cask operations
// and maintenance commands take it before they start a process and give it
// back when the process has ended. A busy flag with a first-in-first-out
// queue; giving it back hands it straight to the oldest waiter, so no
// newcomer can slip in between. GUI thread only.
class HomebrewGlobalTurn {
public:
    HomebrewGlobalTurn() = default;
    HomebrewGlobalTurn(const HomebrewGlobalTurn&) = delete;
    HomebrewGlobalTurn& operator=(const HomebrewGlobalTurn&) = delete;

    // The one turn every caller in the process shares.
    static HomebrewGlobalTurn& shared();

    // Completes once the caller holds the turn. Never fails and does not end
    // early; every acquire must be matched by exactly one release.
    QCoro::Task<> acquire();
    void release();

    bool isBusy() const { return busy_; }
    qsizetype waiterCount() const { return static_cast<qsizetype>(waiters_.size()); }

private:
    struct Waiter {
        HomebrewGlobalTurn& turn;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { turn.waiters_.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
};

} // namespace tarnova
