#pragma once

#include <QTcpServer>
#include <QUrl>

#include <atomic>
#include <chrono>

namespace tarnova::test {

// An HTTP server on 127.0.0.1 whose answer never ends: a 200 status line and
// a body without a length that either floods (as fast as the client takes
// it), floods gzip-compressed zeros (each byte sent unpacks to about a
// thousand), or drips one byte at each interval, so that the transfer is
// never without progress for long. Every path gets the same answer. Its
// counts may be read from another thread than the server's.
class EndlessBodyServer : public QObject {
public:
    enum class Body { flood, gzipBomb, drip };

    explicit EndlessBodyServer(Body body, std::chrono::milliseconds dripInterval = std::chrono::milliseconds(20),
                               QObject* parent = nullptr);

    QUrl baseUrl() const;
    int connections() const { return connections_; }
    // Body bytes written so far, over every connection.
    qint64 bytesSent() const { return bytesSent_; }

private:
    void answer(class QTcpSocket* socket);
    void feed(QTcpSocket* socket);

    QTcpServer server_;
    Body body_;
    std::chrono::milliseconds dripInterval_;
    std::atomic<int> connections_ = 0;
    std::atomic<qint64> bytesSent_ = 0;
};

} // namespace tarnova::test
