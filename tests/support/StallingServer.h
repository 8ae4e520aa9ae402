#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

namespace tarnova::test {

// A TCP server on 127.0.0.1 that stands in for a transfer that stalls or
// drops: it accepts every connection and, once the request arrives, writes
// `prefix` (nothing by default: the request is never answered), then either
// keeps the connection open without another byte or closes it.
class StallingServer : public QObject {
public:
    enum class After { stall, close };

    explicit StallingServer(QByteArray prefix = {}, After after = After::stall, QObject* parent = nullptr);

    // "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path = {}) const;
    int connections() const { return connections_; }
    // Connections that have ended; without `After::close`, the ones the client hung up.
    int hangUps() const { return hangUps_; }

    // The status line and headers of a 200 answer that promises `length`
    // bytes of body.
    static QByteArray okHeaders(qint64 length, const QByteArray& contentType = "application/octet-stream");

private:
    QTcpServer server_;
    QByteArray prefix_;
    After after_;
    int connections_ = 0;
    int hangUps_ = 0;
};

} // namespace tarnova::test
