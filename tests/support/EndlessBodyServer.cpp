/*
 * Answers each connection once and then keeps its body going for as long as the client stays. The
 * first bytes received trigger answer(), which sends the headers and picks the way to go on:
 * feed() for the two floods, driven by the socket's bytesWritten signal, or a timer for the drip.
 * The counters are shared by all connections.
 */
#include "EndlessBodyServer.h"

#include "Gzip.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tarnova::test {
namespace {

constexpr qint64 floodChunk = 64 * 1024;

const GzipBomb& bomb()
{
    // Built at first use and then shared by every connection.
    static const GzipBomb made = gzipBomb();
    return made;
}

} // namespace

EndlessBodyServer::EndlessBodyServer(Body body, std::chrono::milliseconds dripInterval, QObject* parent)
    : QObject(parent), body_(body), dripInterval_(dripInterval)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // A request may arrive in several pieces, each raising readyRead; the property
                // keeps the later ones from starting a second answer.
                if (socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                answer(socket);
            });
        }
    });
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("the endless-body server could not listen on 127.0.0.1");
}

QUrl EndlessBodyServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void EndlessBodyServer::answer(QTcpSocket* socket)
{
    // Without a length the body runs until the connection closes, which it never does.
    if (body_ == Body::gzipBomb) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                      "Connection: close\r\n\r\n");
        socket->write(bomb().start);
        bytesSent_ += bomb().start.size();
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
        feed(socket);
        return;
    }
    // Opens a JSON string that is never closed, so a client has no complete document at any point.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"tag_name\":\"");
    if (body_ == Body::flood) {
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
        feed(socket);
        return;
    }
    // Owned by the socket, so the drip stops when the connection is deleted.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket] {
        socket->write("1");
        ++bytesSent_;
    });
    timer->start(dripInterval_);
}

// Refills up to 128 KiB: with ones, an empty queue takes two chunks of 64 KiB and the loop stops
// until bytesWritten calls again.
void EndlessBodyServer::feed(QTcpSocket* socket)
{
    static const QByteArray ones(floodChunk, '1');
    const QByteArray& chunk = body_ == Body::gzipBomb ? bomb().piece : ones;
    // Keeps a little ahead of the client, never a pile in this process.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * floodChunk) {
        socket->write(chunk);
        bytesSent_ += chunk.size();
    }
}

} // namespace tarnova::test
