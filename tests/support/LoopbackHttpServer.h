#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerRequest>
#include <QList>
#include <QUrl>
#include <functional>

namespace tarnova::test {

// An HTTP server on 127.0.0.1 with an ephemeral port, for tests that talk to
// a real server. Each path answers with what its route gives; a path without
// a route answers 404. Requests are counted per path.
class LoopbackHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<Response(const QHttpServerRequest&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    bool isListening() const { return port_ != 0; }
    // "http://127.0.0.1:<port>", without a trailing "/".
    QUrl baseUrl() const;
    QUrl url(const QString& path) const;

    // Every request to path gets this response.
    void setRoute(const QString& path, const Response& response);
    // Requests to path get these responses in turn; the last one repeats.
    void setRoute(const QString& path, const QList<Response>& responses);
    void setHandler(const QString& path, Handler handler);

    int requestCount(const QString& path) const { return requestCounts_.value(path); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    quint16 port_ = 0;
    QHash<QString, Handler> handlers_;
    QHash<QString, int> requestCounts_;
};

} // namespace tarnova::test
