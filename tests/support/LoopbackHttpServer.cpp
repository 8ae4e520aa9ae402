/*
 * Answers HTTP requests on the loopback address from a table of handlers keyed by path. Fixed
 * responses and sequences are wrapped as handlers too, so a request goes one way: handleRequest()
 * counts it, looks up its path, calls the handler or falls back to a 404, and writes the result
 * out.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QHttpServerResponder>
#include <memory>

namespace tarnova::test {

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QAbstractHttpServer(parent)
{
    // Port 0 lets the system pick a free one; a listen that fails gives 0, which isListening()
    // checks for.
    port_ = listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(baseUrl().toString() + path);
}

void LoopbackHttpServer::setRoute(const QString& path, const Response& response)
{
    setHandler(path, [response](const QHttpServerRequest&) { return response; });
}

void LoopbackHttpServer::setRoute(const QString& path, const QList<Response>& responses)
{
    Q_ASSERT(!responses.isEmpty());
    // On the heap, so that copies of the handler share one position.
    auto next = std::make_shared<qsizetype>(0);
    setHandler(path, [responses, next](const QHttpServerRequest&) {
        // Three responses are served at positions 0, 1, 2, 2 and so on.
        const Response& response = responses.at(std::min(*next, responses.size() - 1));
        ++*next;
        return response;
    });
}

void LoopbackHttpServer::setHandler(const QString& path, Handler handler)
{
    // Replaces an earlier route for the path, but leaves its request count as it is.
    handlers_.insert(path, std::move(handler));
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Leaves out the query: "/list?page=2" is counted and looked up as "/list".
    const QString path = request.url().path();
    ++requestCounts_[path];
    const auto handler = handlers_.constFind(path);
    const Response response = handler != handlers_.constEnd() ? (*handler)(request) : Response{404, {}, {}};

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    for (const auto& [name, value] : response.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    // A HEAD answer states the length of the body it leaves out.
    if (request.method() == QHttpServerRequest::Method::Head)
        responder.writeBody(QByteArray());
    else
        responder.writeBody(response.body);
    // Tells the base class that the request is taken, so it does not go on to missingHandler().
    return true;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace tarnova::test
