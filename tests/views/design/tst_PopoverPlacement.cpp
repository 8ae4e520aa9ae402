/*
 * Feeds placeBeside() anchors that leave room on different sides of a fixed window and compares
 * the corner it picks, then checks that the popover stays inside and clear of its anchor.
 */
#include "views/design/PopoverPlacement.h"

#include <QtTest>

using namespace tarnova;

// A popover opens beside what it tells of, never over it, and stays inside
// the window while the window has room for it.
class tst_PopoverPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeBeside_data();
    void placeBeside();
};

void tst_PopoverPlacement::placeBeside_data()
{
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("position");
    // Inside a window of 1000 by 700; the gap is 8.
    QTest::newRow("after a card with room") << QRectF(100, 200, 280, 176) << QSizeF(420, 300) << QPointF(388, 200);
    // After the card it would end at 980 + 8 + 420 = 1408, past the window, so it goes before: 700
    // - 8 - 420 = 272.
    QTest::newRow("before a card at the right edge")
        << QRectF(700, 200, 280, 176) << QSizeF(420, 300) << QPointF(272, 200);
    // Starting at 600 it would end at 900, so it moves up to 700 - 300 = 400.
    QTest::newRow("beside, moved up to stay in the window")
        << QRectF(100, 600, 280, 90) << QSizeF(420, 300) << QPointF(388, 400);
    QTest::newRow("below a row as wide as the window")
        << QRectF(0, 100, 1000, 60) << QSizeF(420, 300) << QPointF(0, 168);
    // Below would end at 560 + 8 + 300 = 868, so it goes above: 500 - 8 - 300 = 192.
    QTest::newRow("above a row near the bottom") << QRectF(0, 500, 1000, 60) << QSizeF(420, 300) << QPointF(0, 192);
    QTest::newRow("no side has the room: the roomiest, inside the window")
        << QRectF(300, 200, 500, 300) << QSizeF(420, 300) << QPointF(300, 400);
}

void tst_PopoverPlacement::placeBeside()
{
    QFETCH(QRectF, anchor);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, position);
    const QRectF window(0, 0, 1000, 700);
    // Qualified because the slot of the same name hides the free function.
    const QPointF placed = tarnova::placeBeside(anchor, size, window, 8);
    QCOMPARE(placed, position);
    QVERIFY(window.contains(QRectF(placed, size)));
    // The excepted row spans 400 to 700 vertically and so covers the anchor's last 100; staying in
    // the window wins there.
    if (QTest::currentDataTag() != QByteArray("no side has the room: the roomiest, inside the window"))
        QVERIFY(!QRectF(placed, size).intersects(anchor));
}

QTEST_GUILESS_MAIN(tst_PopoverPlacement)
#include "tst_PopoverPlacement.moc"
