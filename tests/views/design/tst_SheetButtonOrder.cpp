/*
 * Checks two functions that arrange a sheet's answers: one returns the order from left to right as
 * indices into the list it is given, the other the index of the answer that opens with the focus,
 * or -1. Each test runs once per row of the data function that shares its name, so a new case
 * needs only a new row. The answers are described by traits alone, and no window is opened.
 */
#include "views/design/SheetButtonOrder.h"

#include <QtTest>

Q_DECLARE_METATYPE(tarnova::SheetButtonTraits)

using namespace tarnova;

// Every sheet lays out its answers in one order, the declining one at the
// left and the main action at the right, and opens with the focus on the
// answer that Return gives.
class tst_SheetButtonOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leftToRight_data();
    void leftToRight();
    void openingFocus_data();
    void openingFocus();
};

void tst_SheetButtonOrder::leftToRight_data()
{
    QTest::addColumn<QList<SheetButtonTraits>>("buttons");
    QTest::addColumn<QList<int>>("order");
    // The first trait marks the answer that declines, the second the main action.
    const SheetButtonTraits declines{true, false};
    const SheetButtonTraits main{false, true};
    const SheetButtonTraits plain{false, false};
    // As the questions list their answers.
    QTest::newRow("adopt: Cancel, Adopt") << QList{declines, main} << QList{0, 1};
    QTest::newRow("uninstall: Uninstall, Cancel") << QList{plain, declines} << QList{1, 0};
    QTest::newRow("permission: Open, Cancel") << QList{main, declines} << QList{1, 0};
    // The declining answer, index 2, comes first, the plain one keeps the middle, and the main
    // action, index 0, ends at the right.
    QTest::newRow("failure: two recoveries, OK") << QList{main, plain, declines} << QList{2, 1, 0};
    QTest::newRow("notice: OK alone") << QList{SheetButtonTraits{true, true}} << QList{0};
}

void tst_SheetButtonOrder::leftToRight()
{
    QFETCH(QList<SheetButtonTraits>, buttons);
    QFETCH(QList<int>, order);
    QCOMPARE(sheetButtonOrder(buttons), order);
}

void tst_SheetButtonOrder::openingFocus_data()
{
    QTest::addColumn<QList<SheetButtonTraits>>("buttons");
    QTest::addColumn<int>("focused");
    const SheetButtonTraits declines{true, false};
    const SheetButtonTraits main{false, true};
    const SheetButtonTraits plain{false, false};
    // The third trait, left out above, is false for a button that is disabled.
    const SheetButtonTraits disabledMain{false, true, false};
    QTest::newRow("adopt: Adopt") << QList{declines, main} << 1;
    QTest::newRow("permission: Open, before Cancel") << QList{main, declines} << 0;
    QTest::newRow("uninstall: no default, Cancel") << QList{plain, declines} << 1;
    QTest::newRow("failure with recoveries: OK") << QList{plain, plain, declines} << 2;
    QTest::newRow("notice: OK alone") << QList{SheetButtonTraits{true, true}} << 0;
    QTest::newRow("import with nothing chosen: Cancel") << QList{disabledMain, declines} << 1;
    // The enabled main action at 1 is taken before Cancel at 2 is considered.
    QTest::newRow("a default beside a disabled one") << QList{disabledMain, main, declines} << 1;
    // An enabled plain answer is not a fallback: with the declining one disabled, nothing gets the
    // focus.
    QTest::newRow("nothing to take it") << QList{plain, SheetButtonTraits{true, false, false}} << -1;
    QTest::newRow("no answers") << QList<SheetButtonTraits>{} << -1;
}

void tst_SheetButtonOrder::openingFocus()
{
    QFETCH(QList<SheetButtonTraits>, buttons);
    QFETCH(int, focused);
    QCOMPARE(sheetOpeningFocus(buttons), focused);
}

QTEST_GUILESS_MAIN(tst_SheetButtonOrder)
#include "tst_SheetButtonOrder.moc"
