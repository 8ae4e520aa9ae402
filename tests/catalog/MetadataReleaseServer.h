#pragma once

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>

// A makers' release folder on 127.0.0.1: each file name gets the answer set
// for it, anything else a 404.
class MetadataReleaseServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    MetadataReleaseServer()
    {
        server_.route(QStringLiteral("/releases/latest/download/<arg>"), [this](const QString& fileName) {
            ++requests_[fileName];
            const Answer answer = answers_.value(fileName, Answer{404, {}});
            return QHttpServerResponse(QByteArrayLiteral("application/json"), answer.body,
                                       static_cast<QHttpServerResponse::StatusCode>(answer.status));
        });
        port_ = server_.listen(QHostAddress::LocalHost);
    }

    void serve(const QString& fileName, QByteArray body, int status = 200) { answers_[fileName] = {status, std::move(body)}; }
    int requests(const QString& fileName) const { return requests_.value(fileName); }
    bool isListening() const { return port_ != 0; }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/releases/latest/download/").arg(port_); }

private:
    QHttpServer server_;
    quint16 port_ = 0;
    QHash<QString, Answer> answers_;
    QHash<QString, int> requests_;
};
