#include "views/design/SheetButtonOrder.h"

#include <QtTest>

Q_DECLARE_METATYPE(tarnova::SheetButtonTraits)

using namespace tarnova;

// Every sheet lays out its answers in one order: the declining one at the
// left, the main action at the right.
class tst_SheetButtonOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leftToRight_data();
    void leftToRight();
};

void tst_SheetButtonOrder::leftToRight_data()
{
    QTest::addColumn<QList<SheetButtonTraits>>("buttons");
    QTest::addColumn<QList<int>>("order");
    const SheetButtonTraits declines{true, false};
    const SheetButtonTraits main{false, true};
    const SheetButtonTraits plain{false, false};
    // As the questions list their answers.
    QTest::newRow("adopt: Cancel, Adopt") << QList{declines, main} << QList{0, 1};
    QTest::newRow("uninstall: Uninstall, Cancel") << QList{plain, declines} << QList{1, 0};
    QTest::newRow("permission: Open, Cancel") << QList{main, declines} << QList{1, 0};
    QTest::newRow("failure: two recoveries, OK") << QList{main, plain, declines} << QList{2, 1, 0};
    QTest::newRow("notice: OK alone") << QList{SheetButtonTraits{true, true}} << QList{0};
}

void tst_SheetButtonOrder::leftToRight()
{
    QFETCH(QList<SheetButtonTraits>, buttons);
    QFETCH(QList<int>, order);
    QCOMPARE(sheetButtonOrder(buttons), order);
}

QTEST_GUILESS_MAIN(tst_SheetButtonOrder)
#include "tst_SheetButtonOrder.moc"
