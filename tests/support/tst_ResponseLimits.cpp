#include "support/DeleteLater.h"
#include "support/ResponseLimits.h"

#include "BusyTurns.h"
#include "EndlessBodyServer.h"
#include "Gzip.h"
#include "LoopbackHttpServer.h"
#include "ServerThread.h"
#include "StallingServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace std::chrono_literals;
using test::EndlessBodyServer;

Q_DECLARE_METATYPE(EndlessBodyServer::Body)

namespace {

// A release feed's cap, and its read buffer.
constexpr ResponseLimits feedLimits{1024 * 1024, 10min};

// A body of `size` bytes that does not compress to nothing.
QByteArray document(qsizetype size)
{
    QByteArray text;
    text.reserve(size);
    for (int line = 0; text.size() < size; ++line)
        text += "{\"token\":\"cask-" + QByteArray::number(line) + "\",\"version\":\"" + QByteArray::number(line * 7)
            + "\"},\n";
    text.truncate(size);
    return text;
}

// Sends a GET of `url` held to `limits` and waits until its reply has finished.
struct Exchange {
    QNetworkAccessManager network;
    ResponseLimiter* limiter = nullptr;
    DeleteLaterPointer<QNetworkReply> reply;

    Exchange(const QUrl& url, ResponseLimits limits, qsizetype spareRoom = 0)
        : limiter(ResponseLimiter::get(network, QNetworkRequest(url), limits, spareRoom)), reply(limiter->reply())
    {
    }
    bool finish()
    {
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        return reply->isFinished() || finished.wait(30'000);
    }
};

} // namespace

class tst_ResponseLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capCountsTheBodyAsItIsRead_data();
    void capCountsTheBodyAsItIsRead();
    void endlessAnswerIsHeldToItsCap_data();
    void endlessAnswerIsHeldToItsCap();
    void bodyArrivesInOneBuffer_data();
    void bodyArrivesInOneBuffer();
};

void tst_ResponseLimits::capCountsTheBodyAsItIsRead_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<qint64>("overCap");
    for (const bool compressed : {false, true}) {
        const char* sent = compressed ? "gzip" : "plain";
        QTest::addRow("%s, at the cap", sent) << compressed << qint64(0);
        QTest::addRow("%s, a byte over", sent) << compressed << qint64(1);
    }
}

void tst_ResponseLimits::capCountsTheBodyAsItIsRead()
{
    QFETCH(bool, compressed);
    QFETCH(qint64, overCap);
    const QByteArray body = document(300 * 1024);
    test::LoopbackHttpServer server;
    QVERIFY(server.isListening());
    if (compressed)
        server.setRoute(QStringLiteral("/feed"), {200, test::gzipped(body), {{"Content-Encoding", "gzip"}}});
    else
        server.setRoute(QStringLiteral("/feed"), {200, body, {}});

    // The cap counts the unpacked body, however small it travelled.
    Exchange exchange(server.url(QStringLiteral("/feed")), {body.size() - overCap, 1min});
    QVERIFY(exchange.finish());
    if (overCap == 0) {
        QCOMPARE(exchange.limiter->breach(), ResponseLimitBreach::none);
        QCOMPARE(exchange.reply->error(), QNetworkReply::NoError);
        QCOMPARE(exchange.limiter->takeBody(), body);
    } else {
        QCOMPARE(exchange.limiter->breach(), ResponseLimitBreach::bodyTooLarge);
        QVERIFY(exchange.limiter->takeBody().isEmpty());
    }
}

void tst_ResponseLimits::endlessAnswerIsHeldToItsCap_data()
{
    QTest::addColumn<EndlessBodyServer::Body>("body");
    QTest::addColumn<bool>("busy");
    QTest::newRow("endless body") << EndlessBodyServer::Body::flood << false;
    QTest::newRow("endless body, reader's thread busy") << EndlessBodyServer::Body::flood << true;
    QTest::newRow("gzip bomb") << EndlessBodyServer::Body::gzipBomb << false;
    QTest::newRow("gzip bomb, reader's thread busy") << EndlessBodyServer::Body::gzipBomb << true;
}

void tst_ResponseLimits::endlessAnswerIsHeldToItsCap()
{
    QFETCH(EndlessBodyServer::Body, body);
    QFETCH(bool, busy);
    // Served from a thread of its own, so that it floods while this one is busy.
    const test::ServerThread<EndlessBodyServer> server(body);
    Exchange exchange(server->baseUrl(), feedLimits);

    // What reaches the reader in one turn of its busy thread is what Qt took
    // in meanwhile: a bounded read buffer stops it reading the socket.
    qint64 readBefore = 0;
    qint64 mostInOneTurn = 0;
    std::optional<test::BusyTurns> turns;
    if (busy)
        turns.emplace(20ms, [&] {
            mostInOneTurn = std::max(mostInOneTurn, exchange.limiter->bytesRead() - readBefore);
            readBefore = exchange.limiter->bytesRead();
        });
    QVERIFY(exchange.finish());
    turns.reset();

    QCOMPARE(exchange.limiter->breach(), ResponseLimitBreach::bodyTooLarge);
    QCOMPARE(exchange.reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(exchange.limiter->takeBody().isEmpty());
    QCOMPARE_GT(server->bytesSent(), qint64(0));
    // Never more than the cap and the byte that outgrew it, unpacked.
    QCOMPARE_LE(exchange.limiter->bytesRead(), feedLimits.maxBodyBytes + 1);
    // A turn may take the piece posted before it and one posted while it ran.
    if (body == EndlessBodyServer::Body::flood)
        QCOMPARE_LE(mostInOneTurn, 2 * feedLimits.readBufferBytes());
}

void tst_ResponseLimits::bodyArrivesInOneBuffer_data()
{
    QTest::addColumn<bool>("lengthKnown");
    QTest::newRow("length announced") << true;
    QTest::newRow("length unknown") << false;
}

void tst_ResponseLimits::bodyArrivesInOneBuffer()
{
    QFETCH(bool, lengthKnown);
    // Megabytes, so that the body arrives in many pieces.
    const QByteArray body = document(3 * 1024 * 1024);
    const QByteArray headers = lengthKnown ? test::StallingServer::okHeaders(body.size(), "application/json")
                                           : QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    test::StallingServer server(headers + body, test::StallingServer::After::close);
    constexpr qsizetype padding = 64;
    Exchange exchange(server.url(QStringLiteral("/api/cask.json")), {8 * 1024 * 1024, 1min}, padding);
    QVERIFY(exchange.finish());

    QCOMPARE(exchange.limiter->breach(), ResponseLimitBreach::none);
    const QByteArray received = exchange.limiter->takeBody();
    QCOMPARE(received, body);
    QCOMPARE_GE(received.capacity() - received.size(), padding);
    // With the length known the pieces land in the room made for them at the start.
    if (lengthKnown)
        QCOMPARE(received.capacity(), body.size() + padding);
}

QTEST_GUILESS_MAIN(tst_ResponseLimits)
#include "tst_ResponseLimits.moc"
