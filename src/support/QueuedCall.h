#pragma once

#include "Error.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

namespace tarnova {

// One queued call: finishes its future with the operation's value or
// failure, or with a cancellation when the queue is torn down first.
template <typename T>
class QueuedCall {
public:
    QueuedCall() { promise_.start(); }
    ~QueuedCall()
    {
        if (!finished_) {
            promise_.setException(std::make_exception_ptr(CancellationError()));
            promise_.finish();
        }
    }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;

    QFuture<T> future() { return promise_.future(); }

    template <typename Operation>
    void run(Operation& operation)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                operation();
            } else {
                promise_.addResult(operation());
            }
        } catch (...) {
            promise_.setException(std::current_exception());
        }
        finished_ = true;
        promise_.finish();
    }

private:
    QPromise<T> promise_;
    bool finished_ = false;
};

// Runs operation on the thread of context, after the calls queued there
// before it. The operation is moved, never copied, on its way there.
template <typename T, typename Operation>
QFuture<T> postQueuedCall(QObject* context, Operation operation)
{
    auto call = std::make_shared<QueuedCall<T>>();
    QFuture<T> future = call->future();
    QMetaObject::invokeMethod(
        context, [call, operation = std::move(operation)]() mutable { call->run(operation); }, Qt::QueuedConnection);
    return future;
}

} // namespace tarnova
