#include "views/design/BarrelMark.h"

#include "views/design/DesignTokens.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tarnova;

// The barrel drawn into an image: its parts where the drawing puts them,
// nothing outside, and the same colours whatever the appearance.
class tst_BarrelMark : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partsLandWhereDrawn_data();
    void partsLandWhereDrawn();
    void fitsAndCentresInAWideCanvas();
};

namespace {

QImage render(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBarrelMark(painter, QSizeF(size));
    return image;
}

bool near(QColor actual, ColorToken token, int tolerance = 18)
{
    const QColor expected = resolvedColor(token, false);
    return actual.alpha() == 255 && std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

void tst_BarrelMark::partsLandWhereDrawn_data()
{
    // Points in the 48-unit design box; the image is 96 wide, two pixels a unit.
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("token");
    QTest::newRow("body between the staves") << QPointF(19, 24) << int(ColorToken::fixedTerracotta);
    QTest::newRow("body, right side") << QPointF(29, 26) << int(ColorToken::fixedTerracotta);
    QTest::newRow("cream halo above the rim") << QPointF(24, 2) << int(ColorToken::fixedCream);
    QTest::newRow("lid") << QPointF(19, 8.6) << int(ColorToken::fixedTerracottaDeep);
    QTest::newRow("middle stave") << QPointF(24, 24) << int(ColorToken::fixedInkAlias);
    QTest::newRow("upper hoop's sand band") << QPointF(18, 17.1) << int(ColorToken::fixedSand);
    QTest::newRow("lower hoop's sand band") << QPointF(30, 33.2) << int(ColorToken::fixedSand);
    QTest::newRow("rivet on the upper hoop") << QPointF(24, 17.3) << int(ColorToken::fixedInk);
    QTest::newRow("outline at the widest") << QPointF(40.4, 24) << int(ColorToken::fixedInkAlias);
}

void tst_BarrelMark::partsLandWhereDrawn()
{
    QFETCH(QPointF, point);
    QFETCH(int, token);
    const QImage image = render(QSize(96, 96));
    const QColor pixel = image.pixelColor((point * 2).toPoint());
    QVERIFY2(near(pixel, ColorToken(token)), qPrintable(pixel.name(QColor::HexArgb)));
}

void tst_BarrelMark::fitsAndCentresInAWideCanvas()
{
    // 100 × 40: scale 40/48, shifted 30 to the right; nothing drawn beside it.
    const QImage image = render(QSize(100, 40));
    const qreal scale = 40.0 / 48;
    const auto at = [&](QPointF design) { return image.pixelColor((QPointF(30, 0) + design * scale).toPoint()); };
    QVERIFY(near(at({19, 24}), ColorToken::fixedTerracotta));
    QVERIFY(near(at({29, 26}), ColorToken::fixedTerracotta));
    for (const QPoint empty : {QPoint(5, 20), QPoint(27, 20), QPoint(73, 20), QPoint(95, 5)})
        QCOMPARE(image.pixelColor(empty).alpha(), 0);
    // Nothing at the corners of the design box either: the barrel is round.
    for (const QPointF corner : {QPointF(1, 1), QPointF(47, 1), QPointF(1, 47), QPointF(47, 47)})
        QCOMPARE(at(corner).alpha(), 0);
}

QTEST_GUILESS_MAIN(tst_BarrelMark)
#include "tst_BarrelMark.moc"
