#include "BrewAPIClient.h"

#include "CaskDecoding.h"
#include "CaskDecodingThread.h"
#include "RemoteSources.h"
#include "support/DeleteLater.h"
#include "support/Localizable.h"
#include "support/ResponseLimits.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tarnova {
namespace {

URLError urlError(QNetworkReply::NetworkError error, const QString& detail)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return URLError(URLError::cannotConnectToHost, detail);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return URLError(URLError::networkConnectionLost, detail);
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return URLError(URLError::cannotFindHost, detail);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return URLError(URLError::timedOut, detail);
    case QNetworkReply::OperationCanceledError:
        return URLError(URLError::cancelled, detail);
    case QNetworkReply::SslHandshakeFailedError:
        return URLError(URLError::secureConnectionFailed, detail);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return URLError(URLError::notConnectedToInternet, detail);
    case QNetworkReply::TooManyRedirectsError:
        return URLError(URLError::httpTooManyRedirects, detail);
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
        return URLError(URLError::unsupportedURL, detail);
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return URLError(URLError::userAuthenticationRequired, detail);
    case QNetworkReply::ProtocolFailure:
        return URLError(URLError::badServerResponse, detail);
    default:
        return URLError(URLError::unknown, detail);
    }
}

} // namespace

QString BrewAPIClient::HTTPError::errorDescription() const
{
    const QString key = host_ + QStringLiteral(" returned HTTP %lld.");
    const QList<LocalizedArgument> arguments{qint64(statusCode_)};
    if (LocalizationTable::shared().entry(key))
        return localized(key, arguments);
    // The key is the English wording, so an API host the table does not
    // name (a mirror set in the defaults) still reads as a sentence.
    return formatLocalized(key, arguments).value_or(QString::number(statusCode_));
}

BrewAPIClient::BrewAPIClient(std::optional<QUrl> baseURL, std::chrono::milliseconds retryDelay,
                             std::chrono::milliseconds transferTimeout, BrewAPIDocumentLimits limits)
    : baseURL_(std::move(baseURL)), retryDelay_(retryDelay), transferTimeout_(transferTimeout), limits_(limits),
      decoding_(std::make_unique<CaskDecodingThread>())
{
}

BrewAPIClient::~BrewAPIClient() = default;

QCoro::Task<QList<Cask>> BrewAPIClient::fetchCasks(CancellationToken cancellation)
{
    co_return co_await fetchDecodedJSON(address(QStringLiteral("/api/cask.json")), limits_.catalogue,
                                        &CaskDocumentDecoder::decodeCaskCatalogue, cancellation);
}

QCoro::Task<CaskAnalyticsResponse> BrewAPIClient::fetchAnalytics(AnalyticsPeriod period,
                                                                 CancellationToken cancellation)
{
    const QString path = QStringLiteral("/api/analytics/cask-install/") + rawValue(period) + QStringLiteral(".json");
    co_return co_await fetchDecodedJSON(address(path), limits_.installCounts, &CaskDocumentDecoder::decodeCaskAnalytics,
                                        cancellation);
}

QUrl BrewAPIClient::address(const QString& path) const
{
    // Appended rather than resolved, so that a base with a path of its own keeps it.
    QString base = (baseURL_ ? *baseURL_ : RemoteSources::homebrewAPIBaseURL()).toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}

template <typename T>
QCoro::Task<T> BrewAPIClient::fetchDecodedJSON(QUrl address, ResponseLimits limits, Decode<T> decode,
                                               CancellationToken cancellation)
{
    try {
        co_return co_await attempt(address, limits, decode, cancellation);
    } catch (const HTTPError& error) {
        if (error.statusCode() < 500 || error.statusCode() > 599)
            throw;
    }
    co_await waitBeforeRetry(cancellation);
    co_return co_await attempt(address, limits, decode, cancellation);
}

namespace {

// One GET through `network`, on its thread: the body of a 2xx answer, read
// for decoding; the transfer's failure otherwise.
QCoro::Task<QByteArray> download(QNetworkAccessManager& network, QUrl address, std::chrono::milliseconds timeout,
                                 ResponseLimits limits, CancellationToken cancellation)
{
    if (!address.isValid() || address.isRelative())
        throw URLError(URLError::badURL, address.toString());

    QNetworkRequest request(address);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    // The body is read as it arrives into one buffer with room for the
    // decoder's padding, so that it is neither copied again nor moved.
    ResponseLimiter* limiter = ResponseLimiter::get(network, request, limits, decodingPadding);
    const DeleteLaterPointer<QNetworkReply> reply(limiter->reply());
    QObject::connect(cancellation.notifier(), &CancellationSignal::cancelled, reply.get(), &QNetworkReply::abort);
    if (cancellation.isCancelled())
        reply->abort();
    co_await reply.get();

    // Both limits end the transfer as an abort would; the detail comes from
    // the error's own code rather than Qt's "canceled".
    switch (limiter->breach()) {
    case ResponseLimitBreach::none:
        break;
    case ResponseLimitBreach::bodyTooLarge:
        throw URLError(URLError::dataLengthExceedsMaximum);
    case ResponseLimitBreach::tooLong:
        throw URLError(URLError::timedOut);
    }

    // A status outside 2xx means the server answered; its body is dropped.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        throw BrewAPIClient::HTTPError(status.toInt(), address.host());
    // Qt ends a transfer that outran its time limit as if it were aborted;
    // only the caller's token aborts one otherwise.
    if (reply->error() == QNetworkReply::OperationCanceledError && !cancellation.isCancelled())
        throw URLError(URLError::timedOut, reply->errorString());
    if (reply->error() != QNetworkReply::NoError)
        throw urlError(reply->error(), reply->errorString());
    co_return limiter->takeBody();
}

// The download and the decode, both on the thread of `network`.
template <typename T>
QCoro::Task<T> downloadAndDecode(QNetworkAccessManager& network, CaskDocumentDecoder& decoder,
                                 T (CaskDocumentDecoder::*decode)(QByteArray&), QUrl address,
                                 std::chrono::milliseconds timeout, ResponseLimits limits,
                                 CancellationToken cancellation)
{
    QCoro::Task<QByteArray> transfer =
        download(network, std::move(address), timeout, limits, std::move(cancellation));
    QByteArray body = co_await transfer;
    co_return (decoder.*decode)(body);
}

// Kept out of the coroutines: the compiler mishandles a lambda that captures inside one.
template <typename T>
CaskDecodingThread::Work<T> fetchWork(T (CaskDocumentDecoder::*decode)(QByteArray&), QUrl address,
                                      std::chrono::milliseconds timeout, ResponseLimits limits,
                                      CancellationToken cancellation)
{
    return [decode, address = std::move(address), timeout, limits, cancellation = std::move(cancellation)](
               QNetworkAccessManager& network, CaskDocumentDecoder& decoder) {
        return downloadAndDecode(network, decoder, decode, address, timeout, limits, cancellation);
    };
}

} // namespace

template <typename T>
QCoro::Task<T> BrewAPIClient::attempt(const QUrl& address, ResponseLimits limits, Decode<T> decode,
                                      const CancellationToken& cancellation)
{
    QCoro::Task<T> fetched = decoding_->run(fetchWork(decode, address, transferTimeout_, limits, cancellation));
    co_return co_await fetched;
}

QCoro::Task<> BrewAPIClient::waitBeforeRetry(const CancellationToken& cancellation)
{
    if (!cancellation.isCancelled()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        // A cancel ends the pause at once.
        QObject::connect(cancellation.notifier(), &CancellationSignal::cancelled, &timer, [&timer] { timer.start(0); });
        timer.start(retryDelay_);
        co_await timer;
    }
    if (cancellation.isCancelled())
        throw CancellationError();
}

} // namespace tarnova
