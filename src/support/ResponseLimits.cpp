#include "ResponseLimits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace tarnova {
namespace {

constexpr qint64 smallestReadBuffer = 64 * 1024;
constexpr qint64 largestReadBuffer = 1024 * 1024;

} // namespace

qint64 ResponseLimits::readBufferBytes() const
{
    return std::clamp(maxBodyBytes / 64, smallestReadBuffer, largestReadBuffer);
}

QNetworkRequest ResponseLimiter::limited(QNetworkRequest request)
{
    // The cap counts a compressed body's unpacked bytes as they are read,
    // which bounds an answer of any ratio. Qt's own ratio check would instead
    // fail such an answer as unreadable content, or leave it stalled.
    request.setDecompressedSafetyCheckThreshold(-1);
    return request;
}

ResponseLimiter* ResponseLimiter::get(QNetworkAccessManager& network, QNetworkRequest request, ResponseLimits limits,
                                      qsizetype spareRoom)
{
    return new ResponseLimiter(network.get(limited(std::move(request))), limits, spareRoom);
}

ResponseLimiter* ResponseLimiter::post(QNetworkAccessManager& network, QNetworkRequest request,
                                       const QByteArray& data, ResponseLimits limits)
{
    return new ResponseLimiter(network.post(limited(std::move(request)), data), limits, 0);
}

ResponseLimiter::ResponseLimiter(QNetworkReply* reply, ResponseLimits limits, qsizetype spareRoom)
    : QObject(reply), reply_(reply), limits_(limits), spareRoom_(spareRoom)
{
    // Until the headers tell whether the body comes compressed.
    reply->setReadBufferSize(smallestReadBuffer);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ResponseLimiter::headersArrived);
    connect(reply, &QNetworkReply::readyRead, this, &ResponseLimiter::readArrived);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A length announced beyond the cap is refused before any of it
        // arrives, and Qt counts a compressed body unpacked before it is read.
        if (received > limits_.maxBodyBytes || total > limits_.maxBodyBytes)
            stop(ResponseLimitBreach::bodyTooLarge);
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        deadline_.stop();
        readArrived();
    });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { stop(ResponseLimitBreach::tooLong); });
    if (!reply->isFinished())
        deadline_.start(limits_.totalTime);
}

QNetworkReply* ResponseLimiter::reply() const
{
    return reply_;
}

QByteArray ResponseLimiter::takeBody()
{
    return std::exchange(body_, QByteArray());
}

void ResponseLimiter::headersArrived()
{
    // Qt holds a compressed body packed and unpacks it as it is read, each
    // byte into many, and counts ahead all it holds by unpacking it once
    // more: the smallest buffer of it keeps the reader busy all the same.
    const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        reply_->setReadBufferSize(limits_.readBufferBytes());

    // The pieces of a successful answer whose length is announced within the
    // cap land in one buffer of that size.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (status < 200 || status > 299 || !length.isValid() || length.toLongLong() <= 0
        || length.toLongLong() > limits_.maxBodyBytes)
        return;
    body_.reserve(std::max(body_.size(), qsizetype(length.toLongLong())) + spareRoom_);
}

void ResponseLimiter::readArrived()
{
    while (reply_ && breach_ == ResponseLimitBreach::none) {
        const qint64 available = reply_->bytesAvailable();
        if (available <= 0)
            return;
        const qsizetype size = body_.size();
        const qsizetype room = std::max<qsizetype>(body_.capacity() - size - spareRoom_, 0);
        // A byte past the cap is enough to tell that the body outgrew it. A
        // compressed body may announce a byte at a time: the room made fills first.
        const qint64 piece = std::min(limits_.maxBodyBytes + 1 - bytesRead_, std::max<qint64>(available, room));
        if (piece > room)
            makeRoom(size + qsizetype(piece));
        body_.resize(size + qsizetype(piece));
        const qint64 read = reply_->read(body_.data() + size, piece);
        body_.resize(size + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
            return;
        bytesRead_ += read;
        if (bytesRead_ > limits_.maxBodyBytes)
            stop(ResponseLimitBreach::bodyTooLarge);
    }
}

void ResponseLimiter::makeRoom(qsizetype bytes)
{
    // Doubling keeps a body read piece by piece linear; past the cap and its
    // one byte more nothing is ever held.
    const qsizetype doubled = qsizetype(std::min<qint64>(2 * qint64(body_.capacity()), limits_.maxBodyBytes + 1));
    body_.reserve(std::max(bytes, doubled) + spareRoom_);
}

void ResponseLimiter::stop(ResponseLimitBreach breach)
{
    deadline_.stop();
    if (breach_ != ResponseLimitBreach::none || !reply_)
        return;
    breach_ = breach;
    body_ = QByteArray();
    // A body found too large only by its last piece has already finished.
    if (!reply_->isFinished())
        reply_->abort();
}

} // namespace tarnova
