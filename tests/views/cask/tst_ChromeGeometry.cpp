/*
 * Exercises the shapes and scroll rules behind the window chrome by calling them directly, with no
 * view on screen. Halftone dots, glows and hit tests are compared with exact expected values,
 * while shadows are judged by a few chosen pixels and by image cache key. The scroll rules are
 * checked through signal counts: a trigger is fed offsets, tops and values in sequence, so each
 * expected count depends on the calls before it.
 */
#include "views/cask/CapsuleShapes.h"
#include "views/cask/GlassPanelSurface.h"
#include "views/cask/ScrollRules.h"
#include "views/cask/WindowBackdrop.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

class tst_ChromeGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void halftoneDots_data();
    void halftoneDots();
    void glowsFollowTheWindowSize();
    void roundedShapesTakeOnlyInsidePresses_data();
    void roundedShapesTakeOnlyInsidePresses();
    void shadowIsSoftAndCentred();
    void panelsOfOneShapeShareTheirShadow();
    void atTop_data();
    void atTop();
    void resetAsksOnlyForARealChangeAwayFromTheTop();
    void aViewRestingAtItsTopStaysThereWhenTheTopMoves();
    void revealFiresEachTimeTheStripComesIntoView();
};

void tst_ChromeGeometry::halftoneDots_data()
{
    // Dots start at 4 and repeat every 9 in both directions, and one whose centre would lie on the
    // far edge is left out: 13 wide drops x = 13, 14 wide keeps it.
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QList<QPointF>>("dots");
    QTest::newRow("4 high") << QSizeF(20, 4) << QList<QPointF>{};
    QTest::newRow("5 high") << QSizeF(5, 5) << QList<QPointF>{{4, 4}};
    QTest::newRow("13 wide") << QSizeF(13, 5) << QList<QPointF>{{4, 4}};
    QTest::newRow("14 wide") << QSizeF(14, 5) << QList<QPointF>{{4, 4}, {13, 4}};
    QTest::newRow("two rows") << QSizeF(5, 14) << QList<QPointF>{{4, 4}, {4, 13}};
}

void tst_ChromeGeometry::halftoneDots()
{
    QFETCH(QSizeF, size);
    QFETCH(QList<QPointF>, dots);
    QList<QPointF> found;
    forEachHalftoneDot(size, [&found](QPointF dot) { found.append(dot); });
    QCOMPARE(found, dots);
}

void tst_ChromeGeometry::glowsFollowTheWindowSize()
{
    const QList<BackdropGlow> glows = backdropGlows(QSizeF(500, 400));
    QCOMPARE(glows.size(), 3);
    // The parentheses around the braced value are needed: without them the preprocessor would
    // split it at its commas into extra macro arguments.
    QCOMPARE(glows[0], (BackdropGlow{ColorToken::backdropGlowTerracotta, QPointF(150, 330), 230}));
    QCOMPARE(glows[1], (BackdropGlow{ColorToken::backdropGlowAmber, QPointF(350, 130), 210}));
    QCOMPARE(glows[2], (BackdropGlow{ColorToken::backdropGlowSage, QPointF(0, 280), 240}));
}

void tst_ChromeGeometry::roundedShapesTakeOnlyInsidePresses_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    const QSizeF capsule(100, 28);
    // A radius of -1 stands for fully round ends, here 28 / 2 = 14. The corner point (1, 1) is
    // about 18.4 from the arc's centre at (14, 14), so it falls outside although the bounding
    // rectangle holds it.
    QTest::newRow("capsule padding") << capsule << -1.0 << QPointF(4, 14) << true;
    QTest::newRow("capsule corner") << capsule << -1.0 << QPointF(1, 1) << false;
    QTest::newRow("capsule middle edge") << capsule << -1.0 << QPointF(50, 0) << true;
    QTest::newRow("outside") << capsule << -1.0 << QPointF(101, 14) << false;
    QTest::newRow("circle corner") << QSizeF(18, 18) << -1.0 << QPointF(2, 2) << false;
    QTest::newRow("circle centre") << QSizeF(18, 18) << -1.0 << QPointF(9, 9) << true;
    // With radius 4 the arc's centre is (4, 4), about 2.8 away, so this corner point counts as
    // inside.
    QTest::newRow("small radius corner") << capsule << 4.0 << QPointF(2, 2) << true;
}

void tst_ChromeGeometry::roundedShapesTakeOnlyInsidePresses()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, radius);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    QCOMPARE(roundedRectContains(size, radius, point), inside);
}

void tst_ChromeGeometry::shadowIsSoftAndCentred()
{
    QImage mask(60, 60, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    // The temporary painter ends with this statement, so nothing is painting on the mask when it
    // is read.
    QPainter(&mask).fillRect(QRect(20, 20, 20, 20), Qt::black);
    const QImage shadow = blurredShadow(mask, 11, QColor(255, 0, 0));
    QCOMPARE(shadow.size(), mask.size());
    const int centre = qAlpha(shadow.pixel(30, 30));
    const int edge = qAlpha(shadow.pixel(20, 30));
    const int outside = qAlpha(shadow.pixel(12, 30));
    QVERIFY(centre > edge && edge > outside && outside > 0);
    // The square covers pixels 20 to 39, so columns 29 and 30 mirror each other and must match.
    QCOMPARE(qAlpha(shadow.pixel(30, 30)), qAlpha(shadow.pixel(29, 30)));
    // In premultiplied form pure red is stored with a red value equal to its alpha.
    QCOMPARE(qRed(shadow.pixel(30, 30)), centre);
}

void tst_ChromeGeometry::panelsOfOneShapeShareTheirShadow()
{
    const QColor shade(0, 0, 0, 40);
    const QImage card = panelShadow(QSizeF(322, 218), 21, 18, 1, shade);
    QCOMPARE(card.size(), QSize(322, 218));
    // Copies of a QImage share their cache key until one is modified, so equal keys mean the same
    // image came back instead of a new drawing.
    QCOMPARE(panelShadow(QSizeF(322, 218), 21, 18, 1, shade).cacheKey(), card.cacheKey());
    // Another size, corner, density or colour is a shadow of its own.
    QVERIFY(panelShadow(QSizeF(322, 240), 21, 18, 1, shade).cacheKey() != card.cacheKey());
    QVERIFY(panelShadow(QSizeF(322, 218), 21, 24, 1, shade).cacheKey() != card.cacheKey());
    const QImage sharp = panelShadow(QSizeF(322, 218), 21, 18, 2, shade);
    QCOMPARE(sharp.size(), QSize(644, 436));
    QVERIFY(sharp.cacheKey() != card.cacheKey());
    const QImage red = panelShadow(QSizeF(322, 218), 21, 18, 1, QColor(255, 0, 0, 40));
    QVERIFY(red.cacheKey() != card.cacheKey());
    // Below the panel's middle, where the offset shadow falls, and nothing in the far corner.
    QVERIFY(qAlpha(card.pixel(161, 200)) > 0);
    QCOMPARE(qAlpha(card.pixel(0, 0)), 0);
}

void tst_ChromeGeometry::atTop_data()
{
    QTest::addColumn<qreal>("contentY");
    QTest::addColumn<qreal>("originY");
    QTest::addColumn<qreal>("topMargin");
    QTest::addColumn<bool>("atTop");
    // The top is originY minus topMargin, and up to one point below it still counts. With a margin
    // of 10 the top is -10, so a contentY of 0 is already 10 past it.
    QTest::newRow("resting") << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("within a point") << 1.0 << 0.0 << 0.0 << true;
    QTest::newRow("scrolled") << 1.5 << 0.0 << 0.0 << false;
    QTest::newRow("resting with a margin") << -10.0 << 0.0 << 10.0 << true;
    QTest::newRow("margin scrolled away") << 0.0 << 0.0 << 10.0 << false;
    QTest::newRow("moved origin") << 40.0 << 40.0 << 0.0 << true;
}

void tst_ChromeGeometry::atTop()
{
    QFETCH(qreal, contentY);
    QFETCH(qreal, originY);
    QFETCH(qreal, topMargin);
    QFETCH(bool, atTop);
    QCOMPARE(isAtTop(contentY, originY, topMargin), atTop);
}

void tst_ChromeGeometry::resetAsksOnlyForARealChangeAwayFromTheTop()
{
    ScrollResetTrigger trigger;
    QSignalSpy reset(&trigger, &ScrollResetTrigger::resetRequested);
    trigger.setPosition(400);
    // The first value only sets the baseline: it asks for no reset, even at offset 400.
    trigger.setTrigger(QStringLiteral("installed"));
    QCOMPARE(reset.count(), 0);
    trigger.setTrigger(QStringLiteral("installed"));
    QCOMPARE(reset.count(), 0);
    trigger.setTrigger(QStringLiteral("updates"));
    QCOMPARE(reset.count(), 1);
    trigger.setPosition(0.5);
    // The value does change here, but 0.5 is within a point of the top, so there is nothing to
    // reset.
    trigger.setTrigger(QStringLiteral("installed"));
    QCOMPARE(reset.count(), 1);
}

void tst_ChromeGeometry::aViewRestingAtItsTopStaysThereWhenTheTopMoves()
{
    ScrollResetTrigger trigger;
    QSignalSpy reset(&trigger, &ScrollResetTrigger::resetRequested);
    trigger.setTrigger(QStringLiteral("browse"));
    // A header filled in above the first row: the view follows the top up.
    trigger.moveTop(-76, 0);
    // The offset 0 was the old top, so the view counts as resting there and is asked to move to
    // -76.
    QCOMPARE(reset.count(), 1);
    trigger.setPosition(-76);
    // It grows once more as it lays out.
    trigger.moveTop(-91, -76);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(trigger.top(), -91.0);
    // Scrolled down, the view keeps its place when the top moves, also
    // while the new offset has not been told yet.
    trigger.moveTop(-40, 600);
    trigger.setPosition(600);
    trigger.moveTop(-76, 600);
    QCOMPARE(reset.count(), 2);
    // A view already at its new top asks for nothing.
    trigger.moveTop(-120, -120);
    QCOMPARE(reset.count(), 2);
    // A header that goes: the view follows the top down.
    trigger.moveTop(0, -120);
    // The offset -120 equals the top set just before, which makes this a resting view again.
    QCOMPARE(reset.count(), 3);
}

void tst_ChromeGeometry::revealFiresEachTimeTheStripComesIntoView()
{
    // Arguments are the strip's position, its height and the viewport's height. Touching the lower
    // edge at 100 counts, while a strip at -2 ends at -1, above the view.
    QVERIFY(reachesViewport(0, 1, 100));
    QVERIFY(reachesViewport(100, 1, 100));
    QVERIFY(!reachesViewport(101, 1, 100));
    QVERIFY(!reachesViewport(-2, 1, 100));

    RevealTrigger trigger;
    QSignalSpy revealed(&trigger, &RevealTrigger::revealed);
    trigger.setInView(true);
    trigger.setInView(true);
    QCOMPARE(revealed.count(), 1);
    // Leaving the view arms the trigger again; repeating true without leaving does not fire twice.
    trigger.setInView(false);
    trigger.setInView(true);
    QCOMPARE(revealed.count(), 2);
}

QTEST_MAIN(tst_ChromeGeometry)
#include "tst_ChromeGeometry.moc"
