#pragma once

#include "CaskDecoding.h"

#include <QCoroTask>
#include <QThread>

#include <memory>

namespace tarnova {

// A thread of its own on which the API documents are decoded one after
// another by one CaskDocumentDecoder, so that the parser's buffers last from
// one document to the next (on a pool thread they would go with the thread).
class CaskDecodingThread final {
public:
    CaskDecodingThread();
    // Waits for a decode under way; those still queued end with CancellationError.
    ~CaskDecodingThread();
    CaskDecodingThread(const CaskDecodingThread&) = delete;
    CaskDecodingThread& operator=(const CaskDecodingThread&) = delete;

    // Resume on the calling thread with the decoded document or the decoder's error.
    QCoro::Task<QList<Cask>> decodeCaskCatalogue(QByteArray json);
    QCoro::Task<CaskAnalyticsResponse> decodeCaskAnalytics(QByteArray json);

    const QThread* thread() const { return &thread_; }

private:
    QThread thread_;
    std::unique_ptr<QObject> context_; // lives on thread_
    std::unique_ptr<CaskDocumentDecoder> decoder_; // used on thread_ alone
};

} // namespace tarnova
