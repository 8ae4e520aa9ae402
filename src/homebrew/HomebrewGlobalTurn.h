#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QObject>

#include <coroutine>
#include <deque>

namespace tarnova {

// The process-wide turn that lets one `brew` run at a time: cask operations
// and maintenance commands take it before they start a process and give it
// back when the process has ended. A busy flag with a first-in-first-out
// queue; giving it back hands it straight to the oldest waiter, so no
// newcomer can slip in between. GUI thread only.
class HomebrewGlobalTurn : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool waitingForEarlierRuns READ isWaitingForEarlierRuns NOTIFY waitingForEarlierRunsChanged)
public:
    HomebrewGlobalTurn() = default;

    // The one turn every caller in the process shares.
    static HomebrewGlobalTurn& shared();

    // Completes once the caller holds the turn. Never fails and does not end
    // early; every acquire must be matched by exactly one release.
    QCoro::Task<> acquire();
    void release();

    bool isBusy() const { return busy_; }
    qsizetype waiterCount() const { return static_cast<qsizetype>(waiters_.size()); }

    // Takes the turn, in line with everyone else, for runs outside this
    // process (those an earlier copy of the program left under way as it
    // quit), and gives it back once `ended` has finished: no run of this
    // process starts beside them.
    void waitForEarlierRuns(QFuture<void> ended);
    // The turn is held, or about to be, for such runs.
    bool isWaitingForEarlierRuns() const { return waitingForEarlierRuns_; }
    // Whether a run of this process holds the turn or waits for it.
    bool hasRunsOfThisProcess() const;

Q_SIGNALS:
    void waitingForEarlierRunsChanged();
    // The runs an earlier copy left under way have ended: what they changed
    // on the machine is there to be read.
    void earlierRunsEnded();
    // hasRunsOfThisProcess() changed.
    void runsOfThisProcessChanged();

private:
    struct Waiter {
        HomebrewGlobalTurn& turn;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            turn.waiters_.push_back(handle);
            turn.announceRuns();
        }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> holdUntil(QFuture<void> ended);
    void setWaitingForEarlierRuns(bool waiting);
    // Signals when hasRunsOfThisProcess() moved since it last did.
    void announceRuns();

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
    bool waitingForEarlierRuns_ = false;
    // Whether the earlier runs hold the turn itself, rather than wait for it.
    bool heldForEarlierRuns_ = false;
    bool announcedRuns_ = false;
};

} // namespace tarnova
