#include "ResponseLimits.h"

#include <QNetworkReply>

namespace tarnova {

ResponseLimiter* ResponseLimiter::limit(QNetworkReply* reply, ResponseLimits limits)
{
    return new ResponseLimiter(reply, limits);
}

ResponseLimiter::ResponseLimiter(QNetworkReply* reply, ResponseLimits limits)
    : QObject(reply), reply_(reply), limits_(limits)
{
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A length announced beyond the cap is refused before any of it arrives.
        if (received > limits_.maxBodyBytes || total > limits_.maxBodyBytes)
            stop(ResponseLimitBreach::bodyTooLarge);
    });
    connect(reply, &QNetworkReply::finished, &deadline_, &QTimer::stop);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { stop(ResponseLimitBreach::tooLong); });
    if (!reply->isFinished())
        deadline_.start(limits_.totalTime);
}

ResponseLimitBreach ResponseLimiter::breach() const
{
    // A body that arrived whole before any progress was reported.
    if (breach_ == ResponseLimitBreach::none && reply_ && reply_->bytesAvailable() > limits_.maxBodyBytes)
        return ResponseLimitBreach::bodyTooLarge;
    return breach_;
}

void ResponseLimiter::stop(ResponseLimitBreach breach)
{
    deadline_.stop();
    if (breach_ != ResponseLimitBreach::none || !reply_ || reply_->isFinished())
        return;
    breach_ = breach;
    reply_->abort();
}

} // namespace tarnova
