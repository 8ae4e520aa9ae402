/*
 * Sends each TCP client a fixed prefix after its first bytes arrive, then goes silent or closes.
 * Everything runs in Qt signal handlers, so the owning thread's event loop must be running.
 */
#include "StallingServer.h"

#include <QTcpSocket>

namespace tarnova::test {

StallingServer::StallingServer(QByteArray prefix, After after, QObject* parent)
    : QObject(parent), prefix_(std::move(prefix)), after_(after)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting sockets, so the queue is emptied.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++hangUps_; });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Only the first chunk of the request starts the answer.
                socket->readAll();
                if (socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                socket->write(prefix_);
                if (after_ == After::close) {
                    socket->flush();
                    // Closes only after buffered bytes are written, so the prefix is not cut off.
                    socket->disconnectFromHost();
                }
            });
        }
    });
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("the stalling server could not listen on 127.0.0.1");
}

QUrl StallingServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

QByteArray StallingServer::okHeaders(qint64 length, const QByteArray& contentType)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(length)
        + "\r\n\r\n";
}

} // namespace tarnova::test
