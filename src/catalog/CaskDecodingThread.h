#pragma once

#include "CaskDecoding.h"

#include <QCoroTask>
#include <QThread>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tarnova {

// A thread of its own on which the API documents are fetched, through a
// network manager that lives on the thread, and decoded one after another by
// one CaskDocumentDecoder, so that a body arrives, is read and is decoded
// without the calling thread's help, and the parser's buffers last from one
// count document to the next (on a pool thread they would go with the
// thread); a catalogue's, far larger, are given back once it is decoded.
class CaskDecodingThread final {
public:
    // Work that runs on the thread, with its network manager and its decoder.
    template <typename T>
    using Work = std::function<QCoro::Task<T>(QNetworkAccessManager&, CaskDocumentDecoder&)>;

    CaskDecodingThread();
    // Waits for a decode under way and aborts the transfers under way; calls
    // still queued end with CancellationError.
    ~CaskDecodingThread();
    CaskDecodingThread(const CaskDecodingThread&) = delete;
    CaskDecodingThread& operator=(const CaskDecodingThread&) = delete;

    // Starts `work` on the thread; resumes on the calling thread with its
    // value or its failure.
    QCoro::Task<QList<Cask>> run(Work<QList<Cask>> work);
    QCoro::Task<CaskAnalyticsResponse> run(Work<CaskAnalyticsResponse> work);

    const QThread* thread() const { return &thread_; }

private:
    QNetworkAccessManager& network();

    QThread thread_;
    std::unique_ptr<QObject> context_; // lives on thread_
    std::unique_ptr<CaskDocumentDecoder> decoder_; // used on thread_ alone
    QNetworkAccessManager* network_ = nullptr; // made, used and deleted on thread_
};

} // namespace tarnova
