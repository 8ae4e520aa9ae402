#pragma once

#include "LoopbackHttpServer.h"

// A makers' release folder on 127.0.0.1: each file name gets the answer set
// for it, anything else a 404.
class MetadataReleaseServer {
public:
    void serve(const QString& fileName, QByteArray body, int status = 200)
    {
        server_.setRoute(path(fileName), tarnova::test::LoopbackHttpServer::Response{
                                             status, std::move(body), {{"Content-Type", "application/json"}}});
    }
    int requests(const QString& fileName) const { return server_.requestCount(path(fileName)); }
    bool isListening() const { return server_.isListening(); }
    QString baseURL() const { return server_.url(path(QString())).toString(); }

private:
    static QString path(const QString& fileName) { return QStringLiteral("/releases/latest/download/") + fileName; }

    tarnova::test::LoopbackHttpServer server_;
};
