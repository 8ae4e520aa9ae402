/*
 * Hands out a limited number of places in first-come order. Entering queues a waiter and returns a
 * ticket whose future resolves once; destroying an admitted ticket passes its place to the next in
 * line, while destroying a waiting one withdraws it. The shared state has no lock, so all of this
 * must happen on one thread.
 */
#include "DecodeAdmission.h"

#include <algorithm>

namespace tarnova {

struct DecodeAdmission::Waiter {
    QPromise<bool> promise;
    bool admitted = false;
    bool settled = false;
    QMetaObject::Connection cancellation;

    void settle(bool admit)
    {
        if (settled)
            return;
        settled = true;
        admitted = admit;
        promise.addResult(admit);
        promise.finish();
    }
};

// Shared with the tickets, which may outlive the admission in a coroutine's frame.
struct DecodeAdmission::State {
    int capacity = 1;
    int held = 0;
    std::deque<std::shared_ptr<Waiter>> queue;

    void admitWhileRoom()
    {
        while (held < capacity && !queue.empty()) {
            const std::shared_ptr<Waiter> next = queue.front();
            queue.pop_front();
            // Counted before the promise finishes, because finishing can run continuations at once
            // and they must see this place as taken.
            ++held;
            next->settle(true);
        }
    }

    void withdraw(const std::shared_ptr<Waiter>& waiter)
    {
        if (waiter->settled)
            return;
        queue.erase(std::remove(queue.begin(), queue.end(), waiter), queue.end());
        waiter->settle(false);
    }
};

DecodeAdmission::DecodeAdmission(int capacity) : state_(std::make_shared<State>())
{
    // At least one place, since with none every waiter would stay queued.
    state_->capacity = std::max(1, capacity);
}

DecodeAdmission::~DecodeAdmission()
{
    for (const std::shared_ptr<Waiter>& waiter : std::exchange(state_->queue, {}))
        waiter->settle(false);
}

DecodeAdmission::Ticket DecodeAdmission::enter(const CancellationToken& cancellation)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->promise.start();
    QFuture<bool> future = waiter->promise.future();
    if (cancellation.isCancelled()) {
        waiter->settle(false);
        return Ticket(state_, waiter, future);
    }
    state_->queue.push_back(waiter);
    state_->admitWhileRoom();
    // A waiter admitted at once needs no callback. The weak pointers keep the callback from
    // prolonging either object's life.
    if (!waiter->settled)
        waiter->cancellation = cancellation.whenCancelled(
            [state = std::weak_ptr<State>(state_), weak = std::weak_ptr<Waiter>(waiter)] {
                const std::shared_ptr<State> admission = state.lock();
                const std::shared_ptr<Waiter> gone = weak.lock();
                if (admission && gone)
                    admission->withdraw(gone);
            });
    return Ticket(state_, waiter, future);
}

DecodeAdmission::Ticket::Ticket(std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter, QFuture<bool> future)
    : state_(std::move(state)), waiter_(std::move(waiter)), future_(std::move(future))
{
}

DecodeAdmission::Ticket::~Ticket()
{
    // A moved-from ticket has no waiter and gives nothing back.
    if (!waiter_)
        return;
    QObject::disconnect(waiter_->cancellation);
    if (waiter_->admitted) {
        // With capacity 2 and both places held, held drops to 1 here and the front waiter brings
        // it back to 2.
        --state_->held;
        state_->admitWhileRoom();
    } else {
        state_->withdraw(waiter_);
    }
}

} // namespace tarnova
