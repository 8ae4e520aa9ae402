#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QObject>

#include <coroutine>
#include <deque>

namespace tarnova {

// What a run asks the turn for.
enum class TurnRequest {
    // To start: a cask operation's first step, a maintenance command.
    newWork,
    // To go on with work under way: a later step of a cask operation.
    furtherStep,
};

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

    // Completes with true once the caller holds the turn; every true must be
    // matched by exactly one release. While new work is refused, a request
    // for new work completes with false instead, without the turn: at once,
    // or, when it already waited, as its turn comes. Never fails and does
    // not end early otherwise.
    QCoro::Task<bool> acquire(TurnRequest request = TurnRequest::newWork);
    void release();

    // While set, the turn goes to no new work: the program is on its way out
    // and waits only for the work under way, whose further steps still get
    // it. Cleared, whatever still waits goes on as before.
    void setRefusingNewWork(bool refusing) { refusingNewWork_ = refusing; }
    bool isRefusingNewWork() const { return refusingNewWork_; }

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
    // Lives in the waiting coroutine's frame until release() resumes it.
    struct Waiter {
        HomebrewGlobalTurn& turn;
        TurnRequest request;
        std::coroutine_handle<> handle;
        bool granted = false;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> suspended)
        {
            handle = suspended;
            turn.waiters_.push_back(this);
            turn.announceRuns();
        }
        bool await_resume() const noexcept { return granted; }
    };

    bool refuses(TurnRequest request) const { return refusingNewWork_ && request == TurnRequest::newWork; }

    QCoro::Task<> holdUntil(QFuture<void> ended);
    void setWaitingForEarlierRuns(bool waiting);
    // Signals when hasRunsOfThisProcess() moved since it last did.
    void announceRuns();

    bool busy_ = false;
    std::deque<Waiter*> waiters_;
    bool refusingNewWork_ = false;
    bool waitingForEarlierRuns_ = false;
    // Whether the earlier runs hold the turn itself, rather than wait for it.
    bool heldForEarlierRuns_ = false;
    bool announcedRuns_ = false;
};

} // namespace tarnova
