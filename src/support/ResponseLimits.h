#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace tarnova {

// How large an answer that is read whole may grow, and how long the whole
// exchange may last. Qt's own transfer timeout only counts time without
// progress, so a server that drips a byte now and then would never be cut off.
struct ResponseLimits {
    qint64 maxBodyBytes = 1024 * 1024;
    std::chrono::milliseconds totalTime = std::chrono::seconds(60);
    bool operator==(const ResponseLimits&) const = default;

    // How much of a body sent as it is Qt may hold ahead of the reader:
    // small beside the cap, large enough that a big document does not crawl
    // in tiny pieces. Of a compressed body Qt holds 64 KiB at the most.
    qint64 readBufferBytes() const;
};

// Which limit ended an answer.
enum class ResponseLimitBreach { none, bodyTooLarge, tooLong };

// Sends one request and holds its answer to its limits. The limiter reads the
// body itself as its pieces arrive, into one buffer, and counts each piece
// as it is read, unpacked when the server compressed it: Qt holds no more
// than a small read buffer ahead of it (and stops reading the socket while
// the reader's thread is busy), and the transfer is aborted as soon as the
// count passes the cap or the whole exchange outlasts its total time. It
// belongs to the reply, so it goes with it; read breach() before the body.
class ResponseLimiter final : public QObject {
public:
    // A GET of `request` through `network`. The body is held with
    // `spareRoom` bytes of capacity after it, for a reader that pads it in place.
    static ResponseLimiter* get(QNetworkAccessManager& network, QNetworkRequest request, ResponseLimits limits,
                                qsizetype spareRoom = 0);
    // A POST of `data`, whose answer is held to the same limits.
    static ResponseLimiter* post(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& data,
                                 ResponseLimits limits);

    QNetworkReply* reply() const;
    ResponseLimitBreach breach() const { return breach_; }
    // The body read so far, whole once the reply has finished; nothing after
    // a breach. Taking it leaves the limiter empty.
    QByteArray takeBody();
    // Bytes of the body read so far, unpacked, those let go after a breach included.
    qint64 bytesRead() const { return bytesRead_; }

private:
    ResponseLimiter(QNetworkReply* reply, ResponseLimits limits, qsizetype spareRoom);
    static QNetworkRequest limited(QNetworkRequest request);
    void headersArrived();
    void readArrived();
    void makeRoom(qsizetype bytes);
    void stop(ResponseLimitBreach breach);

    QPointer<QNetworkReply> reply_;
    ResponseLimits limits_;
    qsizetype spareRoom_;
    QByteArray body_;
    qint64 bytesRead_ = 0;
    QTimer deadline_;
    ResponseLimitBreach breach_ = ResponseLimitBreach::none;
};

} // namespace tarnova
