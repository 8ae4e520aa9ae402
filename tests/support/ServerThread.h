#pragma once

#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

namespace tarnova::test {

// A test server made, run and destroyed on a thread of its own, so that it
// goes on serving while the test keeps its own thread busy. Whatever the
// test reads of it from its thread must be safe to read from there.
template <typename Server>
class ServerThread {
public:
    template <typename... Arguments>
    explicit ServerThread(Arguments... arguments)
    {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_, [&] { server_ = std::make_unique<Server>(std::move(arguments)...); },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    const Server* operator->() const { return server_.get(); }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<Server> server_;
};

} // namespace tarnova::test
