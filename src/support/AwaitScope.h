#pragma once

#include "Error.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <map>
#include <type_traits>

namespace tarnova {

// The awaits of one owner's coroutines, which end together with the owner.
// Each await resumes its coroutine when what it waits for has finished.
// Once the scope ends (at the latest when it is destroyed), every await
// still suspended resumes at once, on the stack of whoever ended it, and
// throws CancellationError, and every later await throws without
// suspending. A coroutine left waiting for another thread's future or for a
// reply would otherwise never resume once the event loop has stopped, and
// its frame would never be freed. Used on one thread, the owner's.
class AwaitScope {
public:
    AwaitScope() = default;
    ~AwaitScope() { end(); }
    AwaitScope(const AwaitScope&) = delete;
    AwaitScope& operator=(const AwaitScope&) = delete;

    // The owner calls this first thing in its destructor, while the state
    // that its resumed coroutines touch still exists.
    void end();
    bool hasEnded() const { return ended_; }
    // Awaits suspended now.
    int suspendedCount() const { return int(suspended_.size()); }

    template <typename T>
    class FutureAwaiter;
    class ReplyAwaiter;

    // co_await gives the future's value, or rethrows its failure; a future
    // that finished with neither (a promise dropped unfinished) throws
    // CancellationError.
    template <typename T>
    FutureAwaiter<T> operator()(QFuture<T> future)
    {
        return FutureAwaiter<T>(*this, std::move(future));
    }
    // co_await resumes once the reply has finished, or is gone; the end of
    // the scope aborts it.
    ReplyAwaiter operator()(QNetworkReply* reply);

private:
    struct Suspended {
        std::coroutine_handle<> handle;
        // Stops what would resume the coroutine; `ended` when the scope
        // ends rather than the awaited thing finishing.
        std::function<void(bool ended)> detach;
    };

    quint64 add(std::coroutine_handle<> handle, std::function<void(bool ended)> detach);
    // Resumes the await when it is still suspended.
    void finish(quint64 id);
    void throwIfEnded() const;

    std::map<quint64, Suspended> suspended_;
    quint64 nextId_ = 0;
    bool ended_ = false;
};

template <typename T>
class AwaitScope::FutureAwaiter {
public:
    FutureAwaiter(AwaitScope& scope, QFuture<T> future) : scope_(scope), future_(std::move(future)) {}

    bool await_ready() const { return scope_.ended_ || future_.isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto* watcher = new QFutureWatcher<T>();
        const quint64 id = scope_.add(handle, [watcher](bool ended) {
            if (ended)
                delete watcher;
            else
                // Still emitting finished() when the await is done.
                watcher->deleteLater();
        });
        AwaitScope* scope = &scope_;
        QObject::connect(watcher, &QFutureWatcherBase::finished, [scope, id] { scope->finish(id); });
        watcher->setFuture(future_);
    }

    T await_resume()
    {
        scope_.throwIfEnded();
        // Finished by now: this only rethrows a failure.
        future_.waitForFinished();
        if constexpr (!std::is_void_v<T>) {
            if (future_.resultCount() == 0)
                throw CancellationError();
            return future_.result();
        }
    }

private:
    AwaitScope& scope_;
    QFuture<T> future_;
};

class AwaitScope::ReplyAwaiter {
public:
    ReplyAwaiter(AwaitScope& scope, QNetworkReply* reply) : scope_(scope), reply_(reply) {}

    bool await_ready() const { return scope_.ended_ || !reply_ || reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const;

private:
    AwaitScope& scope_;
    QPointer<QNetworkReply> reply_;
};

inline AwaitScope::ReplyAwaiter AwaitScope::operator()(QNetworkReply* reply)
{
    return ReplyAwaiter(*this, reply);
}

} // namespace tarnova
