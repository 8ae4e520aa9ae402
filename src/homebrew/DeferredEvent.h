#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <utility>

namespace tarnova {

// Resumes a suspended coroutine from the GUI thread's event loop rather than
// from inside whoever triggered it, so the resumed work never runs on a
// caller's stack (for instance inside a slot of an object it is about to free).
inline void resumeFromEventLoop(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// A one-shot event that one coroutine of the GUI thread awaits. Firing it
// before anyone waits is remembered; firing it twice does nothing more.
class DeferredEvent {
public:
    DeferredEvent() = default;
    DeferredEvent(const DeferredEvent&) = delete;
    DeferredEvent& operator=(const DeferredEvent&) = delete;

    bool isFired() const { return fired_; }

    void fire()
    {
        if (fired_)
            return;
        fired_ = true;
        if (waiter_)
            resumeFromEventLoop(std::exchange(waiter_, {}));
    }

    struct Awaiter {
        DeferredEvent& event;
        bool await_ready() const noexcept { return event.fired_; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { event.waiter_ = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }

private:
    bool fired_ = false;
    std::coroutine_handle<> waiter_;
};

} // namespace tarnova
