#include "catalog/CaskDecodingThread.h"
#include "support/Error.h"

#include "TaskWaiting.h"
#include "TestSupport.h"

#include <QSemaphore>
#include <QtTest>

#include <vector>

using namespace tarnova;

namespace {

QCoro::Task<QList<Cask>> decodeCatalogue(CaskDocumentDecoder& decoder, QByteArray json)
{
    co_return decoder.decodeCaskCatalogue(json);
}

QCoro::Task<CaskAnalyticsResponse> decodeCounts(CaskDocumentDecoder& decoder, QByteArray json)
{
    co_return decoder.decodeCaskAnalytics(json);
}

// Work that decodes the document on the thread, as a fetch does once its body is in.
CaskDecodingThread::Work<QList<Cask>> catalogueWork(const QByteArray& json)
{
    return [json](QNetworkAccessManager&, CaskDocumentDecoder& decoder) { return decodeCatalogue(decoder, json); };
}

CaskDecodingThread::Work<CaskAnalyticsResponse> countsWork(const QByteArray& json)
{
    return [json](QNetworkAccessManager&, CaskDocumentDecoder& decoder) { return decodeCounts(decoder, json); };
}

} // namespace

class tst_CaskDecodingThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentsAndErrorsComeBack();
    void teardownEndsQueuedDecodes();
};

void tst_CaskDecodingThread::documentsAndErrorsComeBack()
{
    const QByteArray catalogue = test::readFixture(QStringLiteral("catalog/cask-current.json"));
    CaskDecodingThread decoding;
    QVERIFY(decoding.thread()->isRunning());
    QVERIFY(decoding.thread() != QThread::currentThread());

    const auto casks = test::awaitTask(decoding.run(catalogueWork(catalogue)));
    QVERIFY(casks.value);
    QCOMPARE(*casks.value, decodeCaskCatalogue(catalogue));
    // Handed over, not shared with what carried it here: a change the caller
    // makes must not copy every cask first.
    QVERIFY(casks.value->isDetached());

    // The decoder's own error, not a wrapper, reaches the caller.
    const auto truncated = test::awaitTask(decoding.run(catalogueWork(catalogue.left(100))));
    const auto error = truncated.errorAs<DecodingError>();
    QVERIFY(error);
    QVERIFY(error->debugDescription().contains(QLatin1String("Unexpected end of file")));

    const auto counts = test::awaitTask(
        decoding.run(countsWork(test::readFixture(QStringLiteral("catalog/analytics-cask-install-30d.json")))));
    QVERIFY(counts.value);
    QCOMPARE(counts.value->items.size(), 5);
}

void tst_CaskDecodingThread::teardownEndsQueuedDecodes()
{
    QByteArray catalogue = "[";
    for (int i = 0; i < 20000; ++i)
        catalogue += R"({"token":"c)" + QByteArray::number(i) + R"(","name":["C"],"homepage":"h","version":"1",)"
                     R"("outdated":false,"deprecated":false,"disabled":false},)";
    catalogue.back() = ']';

    std::vector<QCoro::Task<QList<Cask>>> tasks;
    // The others are queued while the first decode runs, and the loop is
    // told to end before it finishes, as the teardown tells it: whatever
    // the load, they are still queued when it ends.
    QSemaphore started;
    QSemaphore queued;
    {
        CaskDecodingThread decoding;
        const CaskDecodingThread::Work<QList<Cask>> first = [&](QNetworkAccessManager&, CaskDocumentDecoder& decoder) {
            started.release();
            queued.acquire();
            QThread::currentThread()->quit();
            return decodeCatalogue(decoder, catalogue);
        };
        tasks.push_back(decoding.run(first));
        started.acquire();
        for (int i = 1; i < 20; ++i)
            tasks.push_back(decoding.run(catalogueWork(catalogue)));
        queued.release();
    }
    // The decode under way finishes; the ones behind it end without hanging.
    int decoded = 0;
    int cancelled = 0;
    for (QCoro::Task<QList<Cask>>& task : tasks) {
        const auto outcome = test::awaitTask(std::move(task));
        if (outcome.value && outcome.value->size() == 20000)
            ++decoded;
        else if (outcome.errorAs<CancellationError>())
            ++cancelled;
    }
    QCOMPARE(decoded, 1);
    QCOMPARE(cancelled, 19);
}

QTEST_GUILESS_MAIN(tst_CaskDecodingThread)
#include "tst_CaskDecodingThread.moc"
