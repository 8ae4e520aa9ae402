// Awaits that end with their owner: a coroutine suspended on another
// thread's future or on a reply resumes when that finishes, and, when the
// scope ends first, at once and with a cancellation, without the event
// loop's help (which is gone at quit).

#include "support/AwaitScope.h"

#include "StallingServer.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QtTest>

#include <memory>
#include <thread>

using namespace tarnova;
using namespace tarnova::test;

namespace {

// What one awaiting coroutine saw; `ended` once its body has run to its end.
struct Seen {
    std::optional<int> value;
    QString failure;
    bool ended = false;
};

struct EndMarker {
    Seen& seen;
    ~EndMarker() { seen.ended = true; }
};

QCoro::Task<> awaitFuture(AwaitScope& scope, QFuture<int> future, Seen& seen)
{
    const EndMarker marker{seen};
    try {
        seen.value = co_await scope(future);
    } catch (const Error& error) {
        seen.failure = error.typeName();
    }
}

QCoro::Task<> awaitReply(AwaitScope& scope, QNetworkReply* reply, Seen& seen)
{
    const EndMarker marker{seen};
    try {
        co_await scope(reply);
        seen.value = reply->error();
    } catch (const Error& error) {
        seen.failure = error.typeName();
    }
}

enum class Awaited { futureOfAnotherThread, finishedFutureNotYetHeardOf, reply };

} // namespace

Q_DECLARE_METATYPE(Awaited)

class tst_AwaitScope : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void futureGivesItsOutcome_data();
    void futureGivesItsOutcome();
    void endResumesEveryAwaitAtOnce_data();
    void endResumesEveryAwaitAtOnce();
    void awaitAfterTheEndDoesNotSuspend();
    void replyDeletedUnderTheAwait();
};

void tst_AwaitScope::futureGivesItsOutcome_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("a value") << false;
    QTest::newRow("a failure") << true;
}

void tst_AwaitScope::futureGivesItsOutcome()
{
    QFETCH(bool, fails);
    AwaitScope scope;
    QPromise<int> promise;
    promise.start();
    Seen seen;
    awaitFuture(scope, promise.future(), seen);
    QCOMPARE(scope.suspendedCount(), 1);

    // Finished on another thread, as the disk cache and the decoders do.
    std::thread([&promise, fails] {
        if (fails)
            promise.setException(std::make_exception_ptr(URLError(URLError::timedOut)));
        else
            promise.addResult(7);
        promise.finish();
    }).join();
    QVERIFY(!seen.ended);
    QTRY_VERIFY(seen.ended);
    QCOMPARE(seen.value, fails ? std::nullopt : std::optional<int>(7));
    QCOMPARE(seen.failure, fails ? QStringLiteral("URLError") : QString());
    QCOMPARE(scope.suspendedCount(), 0);
}

void tst_AwaitScope::endResumesEveryAwaitAtOnce_data()
{
    QTest::addColumn<Awaited>("awaited");
    QTest::newRow("a future of another thread") << Awaited::futureOfAnotherThread;
    QTest::newRow("a finished future whose news has not arrived") << Awaited::finishedFutureNotYetHeardOf;
    QTest::newRow("a reply") << Awaited::reply;
}

void tst_AwaitScope::endResumesEveryAwaitAtOnce()
{
    QFETCH(Awaited, awaited);
    StallingServer server;
    QNetworkAccessManager network;
    QPromise<int> promise;
    promise.start();
    QNetworkReply* reply = nullptr;
    auto scope = std::make_unique<AwaitScope>();
    Seen seen;

    if (awaited == Awaited::reply) {
        reply = network.get(QNetworkRequest(server.url(QStringLiteral("/icon.png"))));
        awaitReply(*scope, reply, seen);
        QTRY_COMPARE(server.connections(), 1);
    } else {
        awaitFuture(*scope, promise.future(), seen);
        if (awaited == Awaited::finishedFutureNotYetHeardOf) {
            promise.addResult(7);
            promise.finish();
        }
    }
    QCOMPARE(scope->suspendedCount(), 1);

    // As at quit: no event is handled from here on.
    scope.reset();
    QVERIFY(seen.ended);
    QCOMPARE(seen.failure, QStringLiteral("CancellationError"));
    if (reply) {
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    }
}

void tst_AwaitScope::awaitAfterTheEndDoesNotSuspend()
{
    AwaitScope scope;
    scope.end();
    QPromise<int> promise;
    promise.start();
    Seen seen;
    awaitFuture(scope, promise.future(), seen);
    QVERIFY(seen.ended);
    QCOMPARE(seen.failure, QStringLiteral("CancellationError"));
    QCOMPARE(scope.suspendedCount(), 0);
}

void tst_AwaitScope::replyDeletedUnderTheAwait()
{
    StallingServer server;
    AwaitScope scope;
    Seen seen;
    {
        QNetworkAccessManager network;
        awaitReply(scope, network.get(QNetworkRequest(server.url(QStringLiteral("/icon.png")))), seen);
        QTRY_COMPARE(server.connections(), 1);
        // The network manager takes its replies with it.
    }
    QVERIFY(seen.ended);
    QCOMPARE(seen.failure, QStringLiteral("CancellationError"));
    QCOMPARE(scope.suspendedCount(), 0);
}

QTEST_GUILESS_MAIN(tst_AwaitScope)
#include "tst_AwaitScope.moc"
