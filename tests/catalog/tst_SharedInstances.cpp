#include "catalog/DownloadMetadataProvider.h"
#include "catalog/IconDiskCache.h"

#include <QCoreApplication>
#include <QtTest>

using namespace tarnova;

// The process-wide instances that end with the application object. Runs
// without a test application, so that a test can end its own.
class tst_SharedInstances : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endWithTheApplication();
};

void tst_SharedInstances::endWithTheApplication()
{
    QCOMPARE(IconDiskCache::shared(), nullptr);
    QCOMPARE(DownloadMetadataProvider::shared(), nullptr);
    {
        int argc = 1;
        char name[] = "tst_SharedInstances";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        IconDiskCache* cache = IconDiskCache::shared();
        QVERIFY(cache);
        QCOMPARE(IconDiskCache::shared(), cache);
        QFuture<quint64> generation = cache->generation();
        generation.waitForFinished();
        QCOMPARE(generation.result(), quint64(0));
        QVERIFY(DownloadMetadataProvider::shared());
    }
    // A late caller gets none rather than the deleted instances.
    QCOMPARE(IconDiskCache::shared(), nullptr);
    QCOMPARE(DownloadMetadataProvider::shared(), nullptr);
}

QTEST_APPLESS_MAIN(tst_SharedInstances)
#include "tst_SharedInstances.moc"
