/*
 * Answers how many bytes a download address would deliver, using response headers instead of the
 * body. A lookup goes from the cache to the loader, which by default sends a HEAD request and, if
 * that yields no positive length, a GET for one byte whose Content-Range carries the total. The
 * outcome is cached under the address text, failures included, so a later lookup of the same text
 * sends nothing.
 */
#include "DownloadMetadataProvider.h"

#include "support/ApplicationLifetimeInstance.h"
#include "support/DeleteLater.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>

namespace tarnova {

namespace {

constexpr int requestTimeoutMsecs = 15000;

QNetworkRequest probeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMsecs);
    return request;
}

std::optional<int> httpStatus(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply that never got an HTTP response, such as a failed connection, has no status, which
    // isSuccess treats as failure.
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(std::optional<int> status)
{
    return status && *status >= 200 && *status <= 299;
}

// A redirect's own headers also raise metaDataChanged, so this tells them from the final answer's.
// A 3xx without a target, such as 304, leads nowhere and counts as final.
bool isRedirectBeingFollowed(QNetworkReply* reply)
{
    const std::optional<int> status = httpStatus(reply);
    return status && *status >= 300 && *status <= 399
        && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

// Finishes once the final response's headers are in, or the reply ends,
// whichever comes first.
QFuture<void> headersArrived(QNetworkReply* reply)
{
    // Shared because both connected handlers need the same promise and QPromise cannot be copied.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto settle = [promise] {
        // Both signals can come for one reply, and aborting it after its headers arrived emits
        // finished again, so later calls must do nothing.
        if (!promise->future().isFinished())
            promise->finish();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, settle] {
        if (!isRedirectBeingFollowed(reply))
            settle();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, settle);
    // A reply that ended before the connections were made will not signal again, and the awaiting
    // coroutine would hang.
    if (reply->isFinished())
        settle();
    return promise->future();
}

// The total of a "Content-Range" value ("bytes 0-0/12345"): its last
// non-empty "/"-separated field as a base-10 integer. A size is never negative.
std::optional<qint64> totalFromContentRange(const QByteArray& value)
{
    const QList<QByteArray> fields = value.split('/');
    QByteArray last;
    for (const QByteArray& field : fields) {
        if (!field.isEmpty())
            last = field;
    }
    if (last.isEmpty())
        return std::nullopt;
    const qsizetype digitsFrom = (last.front() == '+' || last.front() == '-') ? 1 : 0;
    if (digitsFrom == last.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < last.size(); ++i) {
        if (last[i] < '0' || last[i] > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 total = last.toLongLong(&ok, 10);
    // Digits too many for 64 bits clear ok, so an overflowing total counts as none.
    if (!ok || total < 0)
        return std::nullopt;
    return total;
}

} // namespace

DownloadMetadataProvider::DownloadMetadataProvider(ContentLengthLoader loader, QNetworkAccessManager* session,
                                                   QObject* parent)
    : QObject(parent), contentLengthLoader_(std::move(loader))
{
    if (!contentLengthLoader_) {
        QNetworkAccessManager* probeSession = session ? session : new QNetworkAccessManager(this);
        // The loader captures only the session, not the provider, so a probe under way does not
        // touch the provider.
        contentLengthLoader_ = [probeSession](QUrl url) { return fetchContentLength(probeSession, std::move(url)); };
    }
}

DownloadMetadataProvider* DownloadMetadataProvider::shared()
{
    return applicationLifetimeInstance<DownloadMetadataProvider>([] { return new DownloadMetadataProvider(); });
}

QCoro::Task<DownloadSizeResult> DownloadMetadataProvider::downloadSize(std::optional<QString> address)
{
    if (!address || address->isEmpty())
        co_return DownloadSizeResult::unknown();
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid())
        co_return DownloadSizeResult::unknown();
    // The key is the text as given, so two spellings of one address are probed separately. Calls
    // that overlap before the first answer is stored each run their own probe.
    if (const auto stored = cache_.constFind(*address); stored != cache_.constEnd())
        co_return *stored;

    // The provider may be deleted while the probe is awaited; the cache is then left alone and the
    // caller still gets its answer.
    QPointer<DownloadMetadataProvider> self(this);
    std::optional<qint64> length;
    try {
        length = co_await contentLengthLoader_(url);
    } catch (const std::exception&) {
        // A probe that fails counts as one that found nothing.
    }
    const DownloadSizeResult result = length ? DownloadSizeResult::known(*length) : DownloadSizeResult::unknown();
    if (self)
        cache_.insert(*address, result);
    co_return result;
}

QCoro::Task<std::optional<qint64>> DownloadMetadataProvider::fetchContentLength(QNetworkAccessManager* session,
                                                                                QUrl url)
{
    // The address comes from the catalogue: never let it reach local files
    // or other handlers of the session.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        co_return std::nullopt;

    {
        DeleteLaterPointer<QNetworkReply> head(session->head(probeRequest(url)));
        co_await head.get();
        // An error page states its own length, not the download's.
        if (isSuccess(httpStatus(head.get()))) {
            const QVariant length = head->header(QNetworkRequest::ContentLengthHeader);
            // A missing or zero length settles nothing, so control falls through to the ranged
            // GET.
            if (length.isValid() && length.toLongLong() > 0)
                co_return length.toLongLong();
        }
    }

    QNetworkRequest ranged = probeRequest(url);
    // Asks for the first byte only; a server that honours this states the full size after the
    // slash in Content-Range.
    ranged.setRawHeader("Range", "bytes=0-0");
    DeleteLaterPointer<QNetworkReply> get(session->get(ranged));
    co_await headersArrived(get.get());
    // Status and headers are copied out before the abort, so the result rests on what the server
    // sent and not on the aborted reply.
    const std::optional<int> status = httpStatus(get.get());
    const bool hasRange = get->hasRawHeader("Content-Range");
    const QByteArray range = get->rawHeader("Content-Range");
    // Everything needed is in the headers; a server that ignores the range
    // would otherwise send the whole file. A reply already failing stops
    // when it is deleted.
    if (!get->isFinished() && get->error() == QNetworkReply::NoError)
        get->abort();
    // A plain 200 that ignored the range carries no Content-Range and therefore gives no size
    // here.
    if (!isSuccess(status) || !hasRange)
        co_return std::nullopt;
    co_return totalFromContentRange(range);
}

} // namespace tarnova
