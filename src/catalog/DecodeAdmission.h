#pragma once

#include "support/CancellationToken.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <deque>
#include <memory>

namespace tarnova {

// Bounds the icon bodies held at once, from before their fetch or read
// until their decode ends: a body waiting for a decode thread holds up to
// the icon cap, and icons may arrive far faster than they decode. Loads past
// the bound wait their turn in order; one whose caller gives up leaves the
// queue at once. GUI thread only.
class DecodeAdmission {
public:
    class Ticket;

    explicit DecodeAdmission(int capacity);
    ~DecodeAdmission();
    DecodeAdmission(const DecodeAdmission&) = delete;
    DecodeAdmission& operator=(const DecodeAdmission&) = delete;

    // A place in the queue, left (or the body's room freed) when the ticket
    // goes. Its future gives true once admitted, false once `cancellation`
    // fires first or the admission ends.
    Ticket enter(const CancellationToken& cancellation);

private:
    struct State;
    struct Waiter;
    std::shared_ptr<State> state_;
};

class DecodeAdmission::Ticket {
public:
    Ticket(Ticket&& other) noexcept = default;
    Ticket& operator=(Ticket&& other) = delete;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

    QFuture<bool> admitted() const { return future_; }

private:
    friend class DecodeAdmission;
    Ticket(std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter, QFuture<bool> future);

    std::shared_ptr<State> state_;
    std::shared_ptr<Waiter> waiter_;
    QFuture<bool> future_;
};

} // namespace tarnova
