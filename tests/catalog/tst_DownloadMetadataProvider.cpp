/*
 * Checks how a download's size is found from its address. A loopback server on the test's own
 * thread plays back a prepared HEAD and GET answer and records what was asked, so a row can check
 * both the size reported and the requests sent for it. A raw TCP server stands in where the body
 * must stall, and a counting loader replaces the network where only storing of results matters.
 * The cases wait through an event loop, since the server can answer only while one runs.
 */
#include "catalog/DownloadMetadataProvider.h"

#include "FileTree.h"

#include <QCoroTask>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

namespace {

// One canned answer: a status line and header fields, never a body beyond
// what the status allows.
struct Answer {
    int status = 0; // 0: drop the connection without answering
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The name is compared byte for byte, so a row must spell the header exactly "Content-Length" to
// count as stating one.
bool hasLength(const Answer& answer)
{
    return std::any_of(answer.headers.begin(), answer.headers.end(),
                       [](const auto& header) { return header.first == "Content-Length"; });
}

// A download server on loopback that answers HEAD and GET requests of one
// path as the test says, and records each request as "METHOD range".
class DownloadServer {
public:
    DownloadServer()
    {
        // No route is registered, so every request lands here whatever its path. The handler
        // captures this and reads the answers when a request arrives, so a test may set them after
        // construction.
        server_.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const bool head = request.method() == QHttpServerRequest::Method::Head;
            // Recorded before the answer is chosen, so a dropped request is counted too. A request
            // with no Range header leaves a trailing space, as in "HEAD ".
            requests.append((head ? "HEAD " : "GET ") + request.value("Range"));
            const Answer& answer = head ? headAnswer : getAnswer;
            if (answer.status == 0) {
                responder.socket()->abort();
                return;
            }
            responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
            for (const auto& [name, value] : answer.headers)
                responder.writeHeader(name, value);
            // A GET gets its body's true length unless the row states one. A HEAD gets none added,
            // so a row can leave the length unstated.
            if (!head && !hasLength(answer))
                responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
            responder.writeBody(answer.body);
        });
        // No port is given, so the system picks a free one, and url() is built from it.
        port_ = server_.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/app.dmg").arg(port_); }

    // Both answers start with status 0, so a request the test has not prepared for is dropped.
    Answer headAnswer;
    Answer getAnswer;
    QList<QByteArray> requests;

private:
    QHttpServer server_;
    quint16 port_ = 0;
};

Answer answer(int status, QList<QPair<QByteArray, QByteArray>> headers = {}, QByteArray body = {})
{
    return {status, std::move(headers), std::move(body)};
}

// The coroutine keeps its own copy of the address but only a pointer to the list, so the list must
// outlive the call.
QCoro::Task<std::optional<qint64>> countingLoader(QList<QUrl>* calls, std::optional<qint64> length, QUrl url)
{
    calls->append(url);
    co_return length;
}

} // namespace

// Test data columns hold their values through Qt's meta-type system, which needs these types
// declared outside any namespace.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(DownloadSizeResult)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace QTest {
// Lets a failed QCOMPARE print the size, such as "known(48000000)". QTest frees the text with
// delete[], which matches qstrdup; the temporary byte array lives until the copy is made.
template <>
char* toString(const DownloadSizeResult& result)
{
    const std::optional<qint64> bytes = result.bytes();
    return qstrdup(bytes ? QByteArray("known(" + QByteArray::number(*bytes) + ")").constData() : "unknown");
}
} // namespace QTest

class tst_DownloadMetadataProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh session per case, so no connection outlives its server.
    void init() { session_ = std::make_unique<QNetworkAccessManager>(); }
    void cleanup() { session_.reset(); }

    void probe_data();
    void probe();
    void rangeIgnoredStopsAtHeaders();
    void onlyHttpIsAsked_data();
    void onlyHttpIsAsked();
    void resultsAreStoredPerAddressText();
    void noValidAddressIsNotStored_data();
    void noValidAddressIsNotStored();

private:
    // Providers hold this as a raw pointer. They are locals of the test functions, so they are
    // gone before cleanup() resets it.
    std::unique_ptr<QNetworkAccessManager> session_;
};

void tst_DownloadMetadataProvider::probe_data()
{
    QTest::addColumn<Answer>("head");
    QTest::addColumn<Answer>("get");
    QTest::addColumn<DownloadSizeResult>("expected");
    QTest::addColumn<QList<QByteArray>>("requests");

    const QList<QByteArray> headOnly{"HEAD "};
    // The range bytes=0-0 asks for the first byte alone, as the total is read from the
    // Content-Range header and not from the body.
    const QList<QByteArray> both{"HEAD ", "GET bytes=0-0"};
    const auto length = [](QByteArray n) { return QList<QPair<QByteArray, QByteArray>>{{"Content-Length", n}}; };
    const auto range = [](QByteArray v) { return QList<QPair<QByteArray, QByteArray>>{{"Content-Range", v}}; };
    const Answer partial = answer(206, range("bytes 0-0/48000000"), "x");

    QTest::newRow("HEAD states the length") << answer(200, length("48000000")) << partial
                                           << DownloadSizeResult::known(48000000) << headOnly;
    // A stated length of 0 counts as no length, so the GET follows and 12345 is taken from after
    // the slash.
    QTest::newRow("HEAD without a length") << answer(200, length("0")) << answer(206, range("bytes 0-0/12345"), "x")
                                           << DownloadSizeResult::known(12345) << both;
    QTest::newRow("HEAD not allowed") << answer(405) << partial << DownloadSizeResult::known(48000000) << both;
    // Neither 1234 from the HEAD nor the 7 bytes of "missing" may be reported, because both
    // answers are errors.
    QTest::newRow("error page length is not the size")
        << answer(404, length("1234")) << answer(404, {}, "missing") << DownloadSizeResult::unknown() << both;
    QTest::newRow("total not stated") << answer(200) << answer(206, range("bytes 0-0/*"), "x")
                                      << DownloadSizeResult::unknown() << both;
    // A total of 12345 can be read here, yet the 416 status keeps it from being used.
    QTest::newRow("unsatisfiable range") << answer(200) << answer(416, range("bytes */12345"))
                                         << DownloadSizeResult::unknown() << both;
    QTest::newRow("negative total") << answer(200) << answer(206, range("bytes 0-0/-5"), "x")
                                    << DownloadSizeResult::unknown() << both;
    QTest::newRow("total with a plus sign") << answer(200) << answer(206, range("bytes 0-0/+77"), "x")
                                            << DownloadSizeResult::known(77) << both;
    // The whole text after the slash must be a number; the leading 12 is not taken.
    QTest::newRow("total not a number") << answer(200) << answer(206, range("bytes 0-0/12ab"), "x")
                                        << DownloadSizeResult::unknown() << both;
    // The server adds a Content-Length of 10 for this body, but a 200 answer to the range request
    // still gives unknown.
    QTest::newRow("range ignored, small file") << answer(200) << answer(200, {}, "whole file")
                                               << DownloadSizeResult::unknown() << both;
    QTest::newRow("failed GET") << answer(200) << answer(0) << DownloadSizeResult::unknown()
                                << QList<QByteArray>{"HEAD ", "GET bytes=0-0"};
}

void tst_DownloadMetadataProvider::probe()
{
    QFETCH(Answer, head);
    QFETCH(Answer, get);
    QFETCH(DownloadSizeResult, expected);
    QFETCH(QList<QByteArray>, requests);
    DownloadServer server;
    server.headAnswer = head;
    server.getAnswer = get;
    DownloadMetadataProvider provider({}, session_.get());

    // waitFor runs a nested event loop, in which the server accepts and answers the requests.
    QCOMPARE(QCoro::waitFor(provider.downloadSize(server.url())), expected);
    // Only the leading entries are compared, so a request repeated after a dropped connection does
    // not fail the row.
    QCOMPARE(server.requests.mid(0, requests.size()), requests);
}

void tst_DownloadMetadataProvider::rangeIgnoredStopsAtHeaders()
{
    // Answers HEAD without a length, and GET with the start of a large
    // file whose rest never comes.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Guarded pointers turn null if a socket is deleted, which the last check accepts as closed.
    QList<QPointer<QTcpSocket>> downloads;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &downloads] {
                const QByteArray request = socket->readAll();
                if (request.startsWith("HEAD")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                } else {
                    // Promises 500000000 bytes and sends 4096, so the reply can never finish by
                    // itself.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 500000000\r\n\r\n");
                    socket->write(QByteArray(4096, '\0'));
                    downloads.append(socket);
                }
            });
        }
    });

    DownloadMetadataProvider provider({}, session_.get());
    // Empty means no answer yet, which is distinct from an answer of unknown.
    std::optional<DownloadSizeResult> result;
    QCoro::connect(provider.downloadSize(QStringLiteral("http://127.0.0.1:%1/big.dmg").arg(server.serverPort())),
                   this, [&result](DownloadSizeResult size) { result = size; });
    // Waiting out the stalled body would take the whole request time-out.
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, DownloadSizeResult::unknown());
    QCOMPARE(downloads.size(), 1);
    QTRY_VERIFY(!downloads.first() || downloads.first()->state() == QAbstractSocket::UnconnectedState);
}

void tst_DownloadMetadataProvider::onlyHttpIsAsked_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("local file") << "file";
    QTest::newRow("data") << "data:application/octet-stream;base64,AAAA";
    QTest::newRow("ftp") << "ftp://127.0.0.1/app.dmg";
}

void tst_DownloadMetadataProvider::onlyHttpIsAsked()
{
    QFETCH(QString, address);
    QTemporaryDir dir;
    // The temporary folder exists only while the test runs, so the row holds a placeholder. The
    // file is real and has 12345 bytes, so an empty result cannot come from a missing file.
    if (address == QLatin1String("file")) {
        const QString path = dir.filePath("app.dmg");
        test::writeFile(path, QByteArray(12345, 'x'));
        address = QUrl::fromLocalFile(path).toString();
    }
    QVERIFY(!QCoro::waitFor(DownloadMetadataProvider::fetchContentLength(session_.get(), QUrl(address))).has_value());
}

void tst_DownloadMetadataProvider::resultsAreStoredPerAddressText()
{
    QList<QUrl> calls;
    DownloadMetadataProvider sized([&calls](QUrl url) { return countingLoader(&calls, 48000000, url); });
    const QString address = "https://downloads.example/app.dmg";
    QCOMPARE(QCoro::waitFor(sized.downloadSize(address)), DownloadSizeResult::known(48000000));
    QCOMPARE(QCoro::waitFor(sized.downloadSize(address)), DownloadSizeResult::known(48000000));
    QCOMPARE(calls.size(), 1);
    // Another spelling of the same address is another key.
    QCOMPARE(QCoro::waitFor(sized.downloadSize("https://DOWNLOADS.example/app.dmg")),
             DownloadSizeResult::known(48000000));
    QCOMPARE(calls.size(), 2);

    // An unknown size is stored as well: two questions lead to one call of the loader.
    QList<QUrl> unknownCalls;
    DownloadMetadataProvider unsized([&unknownCalls](QUrl url) { return countingLoader(&unknownCalls, {}, url); });
    QCOMPARE(QCoro::waitFor(unsized.downloadSize(address)), DownloadSizeResult::unknown());
    QCOMPARE(QCoro::waitFor(unsized.downloadSize(address)), DownloadSizeResult::unknown());
    QCOMPARE(unknownCalls, QList<QUrl>{QUrl(address)});
}

void tst_DownloadMetadataProvider::noValidAddressIsNotStored_data()
{
    QTest::addColumn<std::optional<QString>>("address");
    QTest::newRow("none") << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>(QString());
    QTest::newRow("not an address") << std::optional<QString>("http://exa mple/app dmg");
}

void tst_DownloadMetadataProvider::noValidAddressIsNotStored()
{
    QFETCH(std::optional<QString>, address);
    QList<QUrl> calls;
    // The loader would give 1, so a result of unknown together with an empty call list shows it
    // was never reached.
    DownloadMetadataProvider provider([&calls](QUrl url) { return countingLoader(&calls, 1, url); });
    QCOMPARE(QCoro::waitFor(provider.downloadSize(address)), DownloadSizeResult::unknown());
    QCOMPARE(calls, QList<QUrl>{});
}

QTEST_GUILESS_MAIN(tst_DownloadMetadataProvider)
#include "tst_DownloadMetadataProvider.moc"
