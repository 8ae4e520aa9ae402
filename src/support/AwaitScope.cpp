/*
 * Keeps suspended coroutines in a table by rising id and resumes each entry once, either when its
 * awaited thing finishes or when the scope ends. Both ways take the entry out, detach its source
 * and only then resume. An await checks on resuming which of the two happened, and throws if the
 * scope has ended.
 */
#include "AwaitScope.h"

#include <array>
#include <memory>

namespace tarnova {

void AwaitScope::end()
{
    ended_ = true;
    // A resumed coroutine may start other awaits, which no longer suspend,
    // or finish ones that it shares; each is taken out before it resumes.
    while (!suspended_.empty()) {
        Suspended suspended = std::move(suspended_.extract(suspended_.begin()).mapped());
        suspended.detach(true);
        suspended.handle.resume();
    }
}

quint64 AwaitScope::add(std::coroutine_handle<> handle, std::function<void(bool ended)> detach)
{
    const quint64 id = ++nextId_;
    suspended_.emplace(id, Suspended{handle, std::move(detach)});
    return id;
}

void AwaitScope::finish(quint64 id)
{
    const auto found = suspended_.find(id);
    // A late signal for an await already taken out finds no entry and is ignored.
    if (found == suspended_.end())
        return;
    Suspended suspended = std::move(found->second);
    suspended_.erase(found);
    suspended.detach(false);
    suspended.handle.resume();
}

void AwaitScope::throwIfEnded() const
{
    if (ended_)
        throw CancellationError();
}

void AwaitScope::ReplyAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    QPointer<QNetworkReply> reply = reply_;
    // Shared because the detach closure needs connections that can only be made once the id is
    // known.
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    const quint64 id = scope_.add(handle, [reply, connections](bool ended) {
        // Disconnecting comes before abort, which emits finished() itself and would call back into
        // the scope.
        for (const QMetaObject::Connection& connection : *connections)
            QObject::disconnect(connection);
        if (ended && reply)
            reply->abort();
    });
    AwaitScope* scope = &scope_;
    (*connections)[0] = QObject::connect(reply_, &QNetworkReply::finished, [scope, id] { scope->finish(id); });
    (*connections)[1] = QObject::connect(reply_, &QObject::destroyed, [scope, id] { scope->finish(id); });
}

void AwaitScope::ReplyAwaiter::await_resume() const
{
    scope_.throwIfEnded();
    if (!reply_)
        throw CancellationError();
}

} // namespace tarnova
