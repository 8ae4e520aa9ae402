#pragma once

#include "Cask.h"
#include "CaskAnalytics.h"
#include "RemoteSources.h"
#include "support/CancellationToken.h"
#include "support/Error.h"
#include "support/ResponseLimits.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>


namespace tarnova {

class CaskDecodingThread;
class CaskDocumentDecoder;

// The catalogue's way to the Homebrew JSON API.
class BrewAPIClientProtocol {
public:
    virtual ~BrewAPIClientProtocol() = default;

    // The whole cask catalogue, in document order.
    virtual QCoro::Task<QList<Cask>> fetchCasks(CancellationToken cancellation = {}) = 0;
    // The install counts of one period.
    virtual QCoro::Task<CaskAnalyticsResponse> fetchAnalytics(AnalyticsPeriod period,
                                                              CancellationToken cancellation = {}) = 0;
};

// The limits of the two Homebrew API documents: about four times what
// Homebrew publishes (a catalogue of some 15 MB), and time for a slow line.
struct BrewAPIDocumentLimits {
    ResponseLimits catalogue{64 * 1024 * 1024, std::chrono::minutes(15)};
    ResponseLimits installCounts{16 * 1024 * 1024, std::chrono::minutes(15)};
};

// Fetches and decodes the Homebrew JSON API documents with one GET each,
// retried once after a pause when the server answers with a 5xx status.
// Call from one thread. The documents are fetched and decoded on a thread of
// the client's own, one at a time, by a decoder that keeps its parser between
// them, so that a large body is never received or read on the calling
// thread. A cancelled token ends a call at its next step: an aborted transfer
// fails with URLError::cancelled, a cut-short pause with CancellationError.
class BrewAPIClient final : public BrewAPIClientProtocol {
public:
    // A response whose status is outside 200 to 299.
    class HTTPError final : public Error {
    public:
        // host names the API in the text shown to the user.
        HTTPError(int statusCode, QString host) : statusCode_(statusCode), host_(std::move(host)) {}

        int statusCode() const { return statusCode_; }

        QString typeName() const override { return QStringLiteral("HTTPError"); }
        QString qualifiedTypeName() const override { return QStringLiteral("Tarnova.BrewAPIClient.HTTPError"); }
        QString domain() const override { return QStringLiteral("Tarnova.BrewAPIClient.HTTPError"); }
        qint64 code() const override { return statusCode_; }
        // "<host> returned HTTP 503.", from the localisation table.
        QString errorDescription() const override;
        std::unique_ptr<Error> clone() const override { return std::make_unique<HTTPError>(*this); }

        bool operator==(const HTTPError& other) const { return statusCode_ == other.statusCode_; }

    private:
        int statusCode_;
        QString host_;
    };

    static constexpr std::chrono::milliseconds defaultRetryDelay = std::chrono::seconds(2);

    // baseURL: the API origin; without one it is read from the user defaults
    // at each request. transferTimeout: how long a transfer may make no
    // progress before it fails with URLError::timedOut. limits: a document
    // that outgrows its cap fails with URLError::dataLengthExceedsMaximum,
    // one that outlasts its total time with URLError::timedOut.
    explicit BrewAPIClient(std::optional<QUrl> baseURL = std::nullopt,
                           std::chrono::milliseconds retryDelay = defaultRetryDelay,
                           std::chrono::milliseconds transferTimeout = RemoteSources::transferTimeout,
                           BrewAPIDocumentLimits limits = {});
    ~BrewAPIClient() override;

    QCoro::Task<QList<Cask>> fetchCasks(CancellationToken cancellation = {}) override;
    QCoro::Task<CaskAnalyticsResponse> fetchAnalytics(AnalyticsPeriod period,
                                                      CancellationToken cancellation = {}) override;

private:
    // The shared typed GET: one attempt, and one more after a 5xx status.
    template <typename T>
    using Decode = T (CaskDocumentDecoder::*)(QByteArray&);
    template <typename T>
    QCoro::Task<T> fetchDecodedJSON(QUrl address, ResponseLimits limits, Decode<T> decode,
                                    CancellationToken cancellation);
    template <typename T>
    QCoro::Task<T> attempt(const QUrl& address, ResponseLimits limits, Decode<T> decode,
                           const CancellationToken& cancellation);
    QCoro::Task<> waitBeforeRetry(const CancellationToken& cancellation);
    QUrl address(const QString& path) const;

    std::optional<QUrl> baseURL_;
    std::chrono::milliseconds retryDelay_;
    std::chrono::milliseconds transferTimeout_;
    BrewAPIDocumentLimits limits_;
    std::unique_ptr<CaskDecodingThread> decoding_;
};

} // namespace tarnova
