/*
 * Feeds JSON to InstallReceipt::fromData() and checks the three things that come out of it: the
 * application names, the time of the last update, and the error thrown for unusable data. Stored
 * receipts cover whole files, while the other tests wrap a small JSON fragment in an otherwise
 * empty receipt, so that one field is checked at a time. Odd values inside a field are tolerated
 * and give fewer names or no time; only data whose outer shape is wrong throws.
 */
#include "installed/InstallReceipt.h"
#include "support/Error.h"

#include "TestSupport.h"

#include <QtTest>

using namespace tarnova;

using Date = std::optional<QDateTime>;

namespace {

// Takes milliseconds, whereas receipts store seconds: a receipt time of 1719289256 is expected as
// utc(1719289256000).
Date utc(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

} // namespace

class tst_InstallReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realReceipts_data();
    void realReceipts();
    void applicationNames_data();
    void applicationNames();
    void time_data();
    void time();
    void malformed_data();
    void malformed();
};

void tst_InstallReceipt::realReceipts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Date>("lastUpdatedAt");
    QTest::newRow("today's shape") << "INSTALL_RECEIPT.json" << QStringList{QStringLiteral("Foo.app")}
                                   << utc(1719289256000);
    // Date() stands for "no time": a receipt may lack one and still be read for its names.
    QTest::newRow("older, minimal") << "INSTALL_RECEIPT-minimal-a.json"
                                    << QStringList{QStringLiteral("Internal JSON.app")} << Date();
    QTest::newRow("older, minimal, other app") << "INSTALL_RECEIPT-minimal-b.json"
                                               << QStringList{QStringLiteral("Receipt Era Stub.app")} << Date();
}

void tst_InstallReceipt::realReceipts()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, names);
    QFETCH(Date, lastUpdatedAt);
    const InstallReceipt receipt = InstallReceipt::fromData(test::readFixture(QStringLiteral("installed/receipts/") + fixture));
    QCOMPARE(receipt.appBundleNames, names);
    QCOMPARE(receipt.lastUpdatedAt, lastUpdatedAt);
}

void tst_InstallReceipt::applicationNames_data()
{
    // Holds the raw JSON value of uninstall_artifacts, so rows can also supply shapes that are not
    // lists.
    QTest::addColumn<QByteArray>("artifacts");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("one name") << QByteArray(R"([{"app": ["Foo.app"]}])") << QStringList{QStringLiteral("Foo.app")};
    // Only the last path component of the target becomes the name, and it replaces "Foo.app"
    // rather than joining it.
    QTest::newRow("target renames the name before it")
        << QByteArray(R"([{"app": ["Foo.app", {"target": "/Applications/Bar Renamed.app"}]}])")
        << QStringList{QStringLiteral("Bar Renamed.app")};
    // The separator must be ignored when the last component is taken, or the name would come out
    // empty.
    QTest::newRow("target with trailing separator")
        << QByteArray(R"([{"app": ["Foo.app", {"target": "~/Applications/Bar.app/"}]}])")
        << QStringList{QStringLiteral("Bar.app")};
    // No name precedes this target, so there is nothing to rename, and it must not affect the name
    // that follows.
    QTest::newRow("leading target ignored")
        << QByteArray(R"([{"app": [{"target": "/Applications/Ignored.app"}, "Foo.app"]}])")
        << QStringList{QStringLiteral("Foo.app")};
    // The names form one running list over all elements: the target in the third element renames
    // the "Foo.app" added by the first, although a "zap" element lies between.
    QTest::newRow("target renames across elements")
        << QByteArray(R"([{"app": ["Foo.app"]}, {"zap": []}, {"app": [{"target": "/Applications/Baz.app"}]}])")
        << QStringList{QStringLiteral("Baz.app")};
    QTest::newRow("names of two elements, duplicates kept")
        << QByteArray(R"([{"app": ["Foo.app", "Bar.app"]}, {"app": ["Foo.app"]}])")
        << QStringList{QStringLiteral("Foo.app"), QStringLiteral("Bar.app"), QStringLiteral("Foo.app")};
    // Only texts and objects with a textual target matter. The nested list is not searched, so
    // "Nested.app" does not appear.
    QTest::newRow("other items ignored")
        << QByteArray(R"([{"app": [1, null, ["Nested.app"], {"source": "x"}, {"target": 7}, "Foo.app"]}])")
        << QStringList{QStringLiteral("Foo.app")};
    QTest::newRow("empty target ignored") << QByteArray(R"([{"app": ["Foo.app", {"target": ""}]}])")
                                          << QStringList{QStringLiteral("Foo.app")};
    // An "app" value of the wrong type costs only its own element; the next one is still read.
    QTest::newRow("app not a list") << QByteArray(R"([{"app": "Foo.app"}, {"app": ["Bar.app"]}])")
                                    << QStringList{QStringLiteral("Bar.app")};
    // An element that is not an object is stricter: it empties the whole result, including the
    // "Foo.app" read from a sound element.
    QTest::newRow("a text among the elements") << QByteArray(R"([{"app": ["Foo.app"]}, "Bar.app"])") << QStringList();
    QTest::newRow("artifacts not a list") << QByteArray(R"({"app": ["Foo.app"]})") << QStringList();
    QTest::newRow("only other artifacts") << QByteArray(R"([{"pkgutil": "com.foo"}, {"quit": "com.foo.app"}])")
                                          << QStringList();
}

void tst_InstallReceipt::applicationNames()
{
    QFETCH(QByteArray, artifacts);
    QFETCH(QStringList, names);
    const InstallReceipt receipt = InstallReceipt::fromData(R"({"uninstall_artifacts": )" + artifacts + '}');
    QCOMPARE(receipt.appBundleNames, names);
}

void tst_InstallReceipt::time_data()
{
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<Date>("expected");
    QTest::newRow("whole seconds") << QByteArray("1719289256") << utc(1719289256000);
    // The quarter second must survive the conversion: 1719289256.25 s is 1719289256250 ms.
    QTest::newRow("fraction kept") << QByteArray("1719289256.25") << utc(1719289256250);
    QTest::newRow("before 1970") << QByteArray("-86400") << utc(-86400000);
    QTest::newRow("true counts as 1") << QByteArray("true") << utc(1000);
    QTest::newRow("false counts as 0") << QByteArray("false") << utc(0);
    // Quoted digits are not converted, although true and false are accepted as numbers.
    QTest::newRow("text") << QByteArray("\"1719289256\"") << Date();
    QTest::newRow("null") << QByteArray("null") << Date();
    // This many seconds does not fit a 64-bit count of milliseconds, so the result must be no time
    // rather than an overflowed one.
    QTest::newRow("beyond any date") << QByteArray("1e300") << Date();
}

void tst_InstallReceipt::time()
{
    QFETCH(QByteArray, time);
    QFETCH(Date, expected);
    const InstallReceipt receipt = InstallReceipt::fromData(R"({"time": )" + time + '}');
    QCOMPARE(receipt.lastUpdatedAt, expected);
    // A receipt without uninstall_artifacts is valid and simply has no names.
    QVERIFY(receipt.appBundleNames.isEmpty());
}

void tst_InstallReceipt::malformed_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("code");
    QTest::newRow("cut off") << test::readFixture(QStringLiteral("installed/receipts/INSTALL_RECEIPT-truncated.json"))
                             << qint64(CocoaError::propertyListReadCorrupt);
    QTest::newRow("empty file") << QByteArray() << qint64(CocoaError::propertyListReadCorrupt);
    QTest::newRow("a bare number") << QByteArray("42") << qint64(CocoaError::propertyListReadCorrupt);
    // This parses as JSON but has the wrong outermost type, hence a different code from the rows
    // above, which count as unreadable.
    QTest::newRow("top-level list") << QByteArray(R"([{"time": 1}])") << qint64(CocoaError::fileReadCorruptFile);
}

void tst_InstallReceipt::malformed()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, code);
    try {
        InstallReceipt::fromData(data);
        // Reached only if nothing was thrown; it ends the test function there.
        QFAIL("a malformed receipt was read");
    } catch (const CocoaError& error) {
        QCOMPARE(error.code(), code);
    }
    // The counterpart to the rows: an empty object is the least that is accepted, and it equals a
    // default receipt.
    QCOMPARE(InstallReceipt::fromData("{}"), InstallReceipt());
}

QTEST_GUILESS_MAIN(tst_InstallReceipt)
#include "tst_InstallReceipt.moc"
