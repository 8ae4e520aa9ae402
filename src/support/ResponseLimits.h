#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QNetworkReply;

namespace tarnova {

// How large an answer that is read whole may grow, and how long the whole
// exchange may last. Qt's own transfer timeout only counts time without
// progress, so a server that drips a byte now and then would never be cut off.
struct ResponseLimits {
    qint64 maxBodyBytes = 1024 * 1024;
    std::chrono::milliseconds totalTime = std::chrono::seconds(60);
    bool operator==(const ResponseLimits&) const = default;
};

// Which limit ended an answer.
enum class ResponseLimitBreach { none, bodyTooLarge, tooLong };

// Holds one reply to its limits: aborts it as soon as its body outgrows the
// cap (counted as it arrives, so an endless body never piles up) or once the
// whole exchange outlasts the total time. It belongs to the reply, so it goes
// with it; read breach() before the body.
class ResponseLimiter final : public QObject {
public:
    static ResponseLimiter* limit(QNetworkReply* reply, ResponseLimits limits);

    ResponseLimitBreach breach() const;

private:
    ResponseLimiter(QNetworkReply* reply, ResponseLimits limits);
    void stop(ResponseLimitBreach breach);

    QPointer<QNetworkReply> reply_;
    ResponseLimits limits_;
    QTimer deadline_;
    ResponseLimitBreach breach_ = ResponseLimitBreach::none;
};

} // namespace tarnova
