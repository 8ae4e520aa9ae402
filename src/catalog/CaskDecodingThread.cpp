#include "CaskDecodingThread.h"

#include "support/FreedMemory.h"
#include "support/QueuedCall.h"

#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <exception>
#include <optional>

namespace tarnova {
namespace {

// Waited for as a bare future, then the value moved out of it: the typed
// wait hands over a copy that shares the stored one, so that the first
// change the caller makes (the catalogue filter's) copies every cask again.
template <typename T>
QCoro::Task<T> awaitDecoded(QFuture<T> future)
{
    QFuture<void> finished(future);
    co_await finished;
    co_return future.takeResult();
}

// Runs a started task to its end on its own thread, handing the outcome to the call.
template <typename T>
QCoro::Task<> complete(std::shared_ptr<QueuedCall<T>> call, CaskDocumentDecoder* decoder, QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    // The body and the transfer's buffers were freed on this thread, into its
    // own heap arena, which the allocator does not give back by itself.
    decoder->releaseLargeBuffers();
    releaseFreedMemory();
    auto outcome = [&]() -> T {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    };
    call->run(outcome);
}

template <typename T>
QFuture<T> start(QObject* context, CaskDocumentDecoder* decoder, std::function<QCoro::Task<T>()> work)
{
    auto call = std::make_shared<QueuedCall<T>>();
    QFuture<T> future = call->future();
    QMetaObject::invokeMethod(
        context, [call, decoder, work = std::move(work)]() mutable { complete(call, decoder, work()); },
        Qt::QueuedConnection);
    return future;
}

} // namespace

CaskDecodingThread::CaskDecodingThread()
    : context_(std::make_unique<QObject>()), decoder_(std::make_unique<CaskDocumentDecoder>())
{
    thread_.setObjectName(QStringLiteral("CaskDecodingThread"));
    context_->moveToThread(&thread_);
    // Once the thread's loop has ended, on the thread itself: a transfer
    // still under way ends as aborted, so that its caller hears of it.
    QObject::connect(
        &thread_, &QThread::finished, context_.get(),
        [this] {
            if (!network_)
                return;
            for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>())
                reply->abort();
            delete std::exchange(network_, nullptr);
        },
        Qt::DirectConnection);
    thread_.start();
}

CaskDecodingThread::~CaskDecodingThread()
{
    thread_.quit();
    thread_.wait();
    // Calls still queued go with the context and cancel their futures.
    context_.reset();
}

QNetworkAccessManager& CaskDecodingThread::network()
{
    if (!network_)
        network_ = new QNetworkAccessManager;
    return *network_;
}

QCoro::Task<QList<Cask>> CaskDecodingThread::run(Work<QList<Cask>> work)
{
    return awaitDecoded(start<QList<Cask>>(context_.get(), decoder_.get(), [this, work = std::move(work)] {
        return work(network(), *decoder_);
    }));
}

QCoro::Task<CaskAnalyticsResponse> CaskDecodingThread::run(Work<CaskAnalyticsResponse> work)
{
    return awaitDecoded(start<CaskAnalyticsResponse>(context_.get(), decoder_.get(), [this, work = std::move(work)] {
        return work(network(), *decoder_);
    }));
}

} // namespace tarnova
