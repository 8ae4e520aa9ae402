#include "support/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

class tst_UserDefaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesKeepTheirTypeAcrossReopen_data();
    void valuesKeepTheirTypeAcrossReopen();
    void typedReadsRefuseOtherTypes();
    void registeredDefaultsAnswerOnlyForAbsentKeys();
    void changeSignalOnlyForRealChanges();
    void corruptFileReadsAsEmpty();
};

void tst_UserDefaults::valuesKeepTheirTypeAcrossReopen_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expectedType");
    QTest::newRow("bool") << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("integer") << QVariant(qint64(42)) << int(QMetaType::LongLong);
    QTest::newRow("int becomes 64-bit") << QVariant(7) << int(QMetaType::LongLong);
    QTest::newRow("whole double stays double") << QVariant(2.0) << int(QMetaType::Double);
    QTest::newRow("string") << QVariant(QStringLiteral("no")) << int(QMetaType::QString);
    QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC))
                          << int(QMetaType::QDateTime);
    QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("a")}) << int(QMetaType::QVariantList);
    QTest::newRow("dictionary") << QVariant(QVariantMap{{QStringLiteral("k"), true}}) << int(QMetaType::QVariantMap);
}

void tst_UserDefaults::valuesKeepTheirTypeAcrossReopen()
{
    QFETCH(QVariant, value);
    QFETCH(int, expectedType);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/defaults.cbor"));
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("key"), value);
    }
    UserDefaults reopened(path);
    const QVariant read = reopened.value(QStringLiteral("key"));
    QCOMPARE(read.metaType().id(), expectedType);
    if (expectedType == QMetaType::QDateTime)
        QCOMPARE(read.toDateTime(), value.toDateTime());
    else if (expectedType == QMetaType::LongLong)
        QCOMPARE(read.toLongLong(), value.toLongLong());
    else
        QCOMPARE(read, value);
}

void tst_UserDefaults::typedReadsRefuseOtherTypes()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.cbor")));
    defaults.setValue(QStringLiteral("analyticsEnabled"), QStringLiteral("no"));
    QCOMPARE(defaults.boolValue(QStringLiteral("analyticsEnabled")), std::nullopt);
    QCOMPARE(defaults.stringValue(QStringLiteral("analyticsEnabled")), QStringLiteral("no"));
    defaults.setValue(QStringLiteral("n"), 3);
    QCOMPARE(defaults.boolValue(QStringLiteral("n")), std::nullopt);
    QCOMPARE(defaults.integerValue(QStringLiteral("n")), qint64(3));
    QCOMPARE(defaults.doubleValue(QStringLiteral("n")), 3.0);
    defaults.setValue(QStringLiteral("d"), 1.5);
    QCOMPARE(defaults.integerValue(QStringLiteral("d")), std::nullopt);
    QCOMPARE(defaults.boolValue(QStringLiteral("missing")), std::nullopt);
}

void tst_UserDefaults::registeredDefaultsAnswerOnlyForAbsentKeys()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.cbor")));
    defaults.registerDefaults({{QStringLiteral("NSInitialToolTipDelay"), 500}});
    QCOMPARE(defaults.integerValue(QStringLiteral("NSInitialToolTipDelay")), qint64(500));
    QVERIFY(!defaults.contains(QStringLiteral("NSInitialToolTipDelay")));
    defaults.setValue(QStringLiteral("NSInitialToolTipDelay"), 100);
    QCOMPARE(defaults.integerValue(QStringLiteral("NSInitialToolTipDelay")), qint64(100));
    defaults.remove(QStringLiteral("NSInitialToolTipDelay"));
    QCOMPARE(defaults.integerValue(QStringLiteral("NSInitialToolTipDelay")), qint64(500));
}

void tst_UserDefaults::changeSignalOnlyForRealChanges()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("d.cbor")));
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setValue(QStringLiteral("zapOnUninstall"), true);
    defaults.setValue(QStringLiteral("zapOnUninstall"), true);
    QCOMPARE(spy.count(), 1);
    defaults.setValue(QStringLiteral("zapOnUninstall"), 1); // another type is a change
    QCOMPARE(spy.count(), 2);
    defaults.remove(QStringLiteral("zapOnUninstall"));
    defaults.remove(QStringLiteral("zapOnUninstall"));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("zapOnUninstall"));
}

void tst_UserDefaults::corruptFileReadsAsEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.cbor"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xff\x00garbage");
    file.close();
    UserDefaults defaults(path);
    QVERIFY(!defaults.value(QStringLiteral("anything")).isValid());
    defaults.setValue(QStringLiteral("k"), true);
    QCOMPARE(defaults.boolValue(QStringLiteral("k")), true);
}

QTEST_GUILESS_MAIN(tst_UserDefaults)
#include "tst_UserDefaults.moc"
