#include "CaskDecodingThread.h"

#include "support/QueuedCall.h"

#include <QCoroFuture>

namespace tarnova {
namespace {

// Kept out of the coroutines: the compiler mishandles a lambda that captures
// by move inside one.
template <typename T>
QFuture<T> post(QObject* context, CaskDocumentDecoder* decoder, T (CaskDocumentDecoder::*decode)(QByteArray&),
                QByteArray json)
{
    // The body arrives unshared, so that the decoder pads it in place, and
    // goes with the call, once the result is on its way.
    return postQueuedCall<T>(context, [decoder, decode, json = std::move(json)]() mutable {
        return (decoder->*decode)(json);
    });
}

template <typename T>
QCoro::Task<T> awaitDecoded(QFuture<T> future)
{
    co_return co_await future;
}

} // namespace

CaskDecodingThread::CaskDecodingThread()
    : context_(std::make_unique<QObject>()), decoder_(std::make_unique<CaskDocumentDecoder>())
{
    thread_.setObjectName(QStringLiteral("CaskDecodingThread"));
    context_->moveToThread(&thread_);
    thread_.start();
}

CaskDecodingThread::~CaskDecodingThread()
{
    thread_.quit();
    thread_.wait();
    // Calls still queued go with the context and cancel their futures.
    context_.reset();
}

QCoro::Task<QList<Cask>> CaskDecodingThread::decodeCaskCatalogue(QByteArray json)
{
    return awaitDecoded(post(context_.get(), decoder_.get(), &CaskDocumentDecoder::decodeCaskCatalogue, std::move(json)));
}

QCoro::Task<CaskAnalyticsResponse> CaskDecodingThread::decodeCaskAnalytics(QByteArray json)
{
    return awaitDecoded(post(context_.get(), decoder_.get(), &CaskDocumentDecoder::decodeCaskAnalytics, std::move(json)));
}

} // namespace tarnova
