/*
 * Checks the geometry and painting behind the window's chrome: halftone dots, backdrop glows, hit
 * areas of rounded shapes, blurred shadows, glass panel images and the scroll triggers. Painting
 * that uses tiles or a shared shadow is compared pixel by pixel with the same picture drawn the
 * plain way. Sharing is judged by QImage::cacheKey, which is equal when two images hold the same
 * data. The triggers are driven through their setters while a QSignalSpy counts what they ask for,
 * so in those tests the order of calls matters.
 */
#include "views/design/CapsuleShapes.h"
#include "views/design/GlassPanelSurface.h"
#include "views/design/ScrollRules.h"
#include "views/design/WindowBackdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

// The fixture keeps no state of its own, so each test builds what it needs. QtTest runs the slots
// in the order declared here; a slot with the _data ending fills the table of its namesake, which
// then runs once per row.
class tst_ChromeGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void halftoneDots_data();
    void halftoneDots();
    void halftoneTilePaintsTheSamePixels_data();
    void halftoneTilePaintsTheSamePixels();
    void halftoneTilesAreShared();
    void glowsFollowTheWindowSize();
    void roundedShapesTakeOnlyInsidePresses_data();
    void roundedShapesTakeOnlyInsidePresses();
    void shadowIsSoftAndCentred();
    void panelsOfOneShapeShareTheirShadow();
    void panelsOfOneSizeAndLookShareOneImage();
    void wideAndTallPanelsCastTheShadowOfTheirWholeShape_data();
    void wideAndTallPanelsCastTheShadowOfTheirWholeShape();
    void atTop_data();
    void atTop();
    void resetAsksOnlyForARealChangeAwayFromTheTop();
    void aViewRestingAtItsTopStaysThereWhenTheTopMoves();
    void aShorterContentBringsTheViewWithinReach_data();
    void aShorterContentBringsTheViewWithinReach();
    void revealFiresEachTimeTheStripComesIntoView();
};

// The rows describe a grid that starts at 4 and steps by 9, with a dot listed when its coordinate
// is strictly below the size. A width of 13 still leaves out the second dot (4 + 9 = 13), and 14
// takes it in. A height of 4 leaves out even the first row, so the list is empty.
void tst_ChromeGeometry::halftoneDots_data()
{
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
    // Dots are collected in the order they are visited, and comparing the lists below depends on
    // that order as well as on the positions.
    forEachHalftoneDot(size, [&found](QPointF dot) { found.append(dot); });
    QCOMPARE(found, dots);
}

namespace {

// The texture as a painted item's texture gets it: scaled to device pixels,
// over transparency or over an opaque backdrop.
QImage paintedHalftone(QSizeF size, qreal scale, QPointF offset, const QColor& color, bool overBackdrop, bool tiled)
{
    // The offset is added before scaling so that the image reaches the far edge of the moved
    // texture, and rounding up keeps a last partial pixel: 301 wide at 1.5 gives 451.5, so 452
    // pixels.
    const QSizeF pixels = (size + QSizeF(offset.x(), offset.y())) * scale;
    QImage image(qCeil(pixels.width()), qCeil(pixels.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (overBackdrop) {
        // A gradient puts many different colours under the dots, so blending is compared over more
        // than one backdrop value.
        QLinearGradient backdrop(0, 0, image.width(), image.height());
        backdrop.setColorAt(0, QColor(0xF4, 0xEC, 0xDD));
        backdrop.setColorAt(1, QColor(0x23, 0x28, 0x3A));
        painter.fillRect(image.rect(), backdrop);
    }
    // Scaling comes first, which leaves the offset in unscaled units: at scale 2 an offset of 3.5
    // moves the dots by 7 whole pixels and 3.25 by 6.5. With the two calls swapped, the offset
    // would count device pixels instead.
    painter.scale(scale, scale);
    painter.translate(offset);
    if (tiled)
        HalftoneTexture::paintDots(&painter, size, color);
    else
        HalftoneTexture::paintDotsOneByOne(&painter, size, color);
    return image;
}

// Pixels whose channels differ by more than `tolerance`.
int differingPixels(const QImage& one, const QImage& other, int tolerance = 0)
{
    // Both images must have the same size, because the bounds come from `one` alone. The largest
    // of the four channel differences decides, so a pixel counts once however many of its channels
    // are off.
    int count = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            const int apart = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            count += apart > tolerance ? 1 : 0;
        }
    return count;
}

} // namespace

void tst_ChromeGeometry::halftoneTilePaintsTheSamePixels_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("overBackdrop");
    // Whether a tile is expected at this scale, which takes a dot pitch of whole pixels. 9 × 3 =
    // 27 qualifies; 9 × 1.5 = 13.5, 9 × 1.25 = 11.25 and 9 × 1.1 = 9.9 do not.
    QTest::addColumn<bool>("tiles");
    // The two theme colours are looked up, not typed in, because the test compares against the
    // same lookup to pick out the rows that get the stricter tolerance.
    const QColor lightDot = resolvedColor(ColorToken::halftoneDot, false);
    const QColor darkDot = resolvedColor(ColorToken::halftoneDot, true);
    const QColor strong(40, 60, 200, 190);
    const QPointF none;
    QTest::newRow("window, light") << QSizeF(1280, 800) << 1.0 << none << lightDot << true << true;
    QTest::newRow("window, dark, 2x") << QSizeF(640, 400) << 2.0 << none << darkDot << true << true;
    QTest::newRow("texture alone") << QSizeF(200, 60) << 1.0 << none << strong << false << true;
    QTest::newRow("fractional size") << QSizeF(200.5, 59.7) << 1.0 << none << strong << true << true;
    QTest::newRow("one dot") << QSizeF(5, 5) << 1.0 << none << strong << false << true;
    // In both directions the second dot sits at 13, one unit short of the edge, so this is the
    // smallest square with four dots.
    QTest::newRow("edge just past a dot") << QSizeF(14, 14) << 1.0 << none << strong << false << true;
    QTest::newRow("3x") << QSizeF(301, 203) << 3.0 << none << strong << true << true;
    QTest::newRow("1.5x") << QSizeF(301, 203) << 1.5 << none << strong << true << false;
    QTest::newRow("1.25x") << QSizeF(301, 203) << 1.25 << none << strong << false << false;
    QTest::newRow("moved by whole pixels") << QSizeF(200, 60) << 2.0 << QPointF(3.5, 7) << strong << true << true;
    QTest::newRow("moved by half a pixel") << QSizeF(200, 60) << 2.0 << QPointF(3.25, 3) << strong << true << true;
    QTest::newRow("no whole-pixel pitch") << QSizeF(200, 60) << 1.1 << none << strong << true << false;
    QTest::newRow("too low for dots") << QSizeF(200, 4) << 1.0 << none << strong << true << true;
}

void tst_ChromeGeometry::halftoneTilePaintsTheSamePixels()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, scale);
    QFETCH(QPointF, offset);
    QFETCH(QColor, color);
    QFETCH(bool, overBackdrop);
    QFETCH(bool, tiles);
    // A null tile is the right answer where the pitch is not whole. The comparisons below run for
    // those rows too, so paintDots has to match the plain painting with or without a tile.
    QCOMPARE(!HalftoneTexture::dotTile(color, scale).isNull(), tiles);
    const QImage oneByOne = paintedHalftone(size, scale, offset, color, overBackdrop, false);
    const QImage tiled = paintedHalftone(size, scale, offset, color, overBackdrop, true);
    // Drawn one by one, a dot's edge coverage drifts by a few levels along a
    // row; the tile repeats the first dot. In the texture's own faint colours
    // that is a level of rounding at most.
    QCOMPARE(differingPixels(tiled, oneByOne, 8), 0);
    if (color == resolvedColor(ColorToken::halftoneDot, false) || color == resolvedColor(ColorToken::halftoneDot, true))
        QCOMPARE(differingPixels(tiled, oneByOne, 1), 0);
    // The comparison means something only where dots were drawn.
    const QImage blank = paintedHalftone(size, scale, offset, Qt::transparent, overBackdrop, false);
    // Painting in a transparent colour leaves the backdrop alone. At a height of 4 there are no
    // dots and the pictures must be equal; in the other rows they must differ, or two empty
    // pictures would pass the checks above.
    QCOMPARE(differingPixels(oneByOne, blank) > 0, size.height() > 4);
}

void tst_ChromeGeometry::halftoneTilesAreShared()
{
    const QColor dot(40, 60, 200, 190);
    const QImage tile = HalftoneTexture::dotTile(dot, 1);
    QCOMPARE(tile.size(), QSize(9, 9));
    // The same colour and scale must return the same image data, not merely an equal picture.
    QCOMPARE(HalftoneTexture::dotTile(dot, 1).cacheKey(), tile.cacheKey());
    QCOMPARE(HalftoneTexture::dotTile(dot, 2).size(), QSize(18, 18));
    QVERIFY(HalftoneTexture::dotTile(dot, 1.5).isNull());
    // This colour differs from `dot` in its alpha alone, so alpha has to take part in telling
    // tiles apart.
    QVERIFY(HalftoneTexture::dotTile(QColor(40, 60, 200, 100), 1).cacheKey() != tile.cacheKey());
}

void tst_ChromeGeometry::glowsFollowTheWindowSize()
{
    // The size is wider than it is high, so a centre worked out from the wrong side would show.
    // The glows are compared by index, which makes their order part of the check.
    const QList<BackdropGlow> glows = backdropGlows(QSizeF(500, 400));
    QCOMPARE(glows.size(), 3);
    QCOMPARE(glows[0], (BackdropGlow{ColorToken::backdropGlowTerracotta, QPointF(150, 330), 230}));
    QCOMPARE(glows[1], (BackdropGlow{ColorToken::backdropGlowAmber, QPointF(350, 130), 210}));
    QCOMPARE(glows[2], (BackdropGlow{ColorToken::backdropGlowSage, QPointF(0, 280), 240}));
}

void tst_ChromeGeometry::roundedShapesTakeOnlyInsidePresses_data()
{
    QTest::addColumn<QSizeF>("size");
    // A radius of -1 stands for fully rounded ends, and the expected values fit half the shorter
    // side. For the 100 by 28 capsule that is 14: (1, 1) lies about 18.4 from the corner's centre
    // at (14, 14) and is outside, while (4, 14) lies 10 from it and is inside.
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    const QSizeF capsule(100, 28);
    QTest::newRow("capsule padding") << capsule << -1.0 << QPointF(4, 14) << true;
    QTest::newRow("capsule corner") << capsule << -1.0 << QPointF(1, 1) << false;
    // A point exactly on the straight top edge counts as inside.
    QTest::newRow("capsule middle edge") << capsule << -1.0 << QPointF(50, 0) << true;
    QTest::newRow("outside") << capsule << -1.0 << QPointF(101, 14) << false;
    QTest::newRow("circle corner") << QSizeF(18, 18) << -1.0 << QPointF(2, 2) << false;
    QTest::newRow("circle centre") << QSizeF(18, 18) << -1.0 << QPointF(9, 9) << true;
    // With a radius of 4 the corner's centre is (4, 4), and (2, 2) lies about 2.8 from it. The
    // fully rounded capsule would turn the same point away.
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
    // The temporary painter ends with this statement, so the mask is no longer being painted on
    // when it is blurred.
    QPainter(&mask).fillRect(QRect(20, 20, 20, 20), Qt::black);
    const QImage shadow = blurredShadow(mask, 11, QColor(255, 0, 0));
    QCOMPARE(shadow.size(), mask.size());
    const int centre = qAlpha(shadow.pixel(30, 30));
    const int edge = qAlpha(shadow.pixel(20, 30));
    const int outside = qAlpha(shadow.pixel(12, 30));
    // The square covers columns 20 to 39. Column 20 is its first one, and column 12 lies eight
    // pixels outside it, where alpha can come from the blur alone.
    QVERIFY(centre > edge && edge > outside && outside > 0);
    // The middle of columns 20 to 39 falls between 29 and 30, so a blur that is not shifted gives
    // both the same alpha.
    QCOMPARE(qAlpha(shadow.pixel(30, 30)), qAlpha(shadow.pixel(29, 30)));
    // In premultiplied pixels a pure red shade has a red channel equal to its alpha.
    QCOMPARE(qRed(shadow.pixel(30, 30)), centre);
}

void tst_ChromeGeometry::panelsOfOneShapeShareTheirShadow()
{
    const QColor shade(0, 0, 0, 40);
    // The size includes the margins: with 21 on each side the panel itself is 280 by 176 and its
    // bottom edge lies at y = 197. The pixel read at y = 200 further down is therefore below the
    // panel.
    const QImage card = panelShadow(QSizeF(322, 218), 21, 18, 1, shade);
    QCOMPARE(card.size(), QSize(322, 218));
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

void tst_ChromeGeometry::panelsOfOneSizeAndLookShareOneImage()
{
    GlassPanelLook look;
    look.radius = 18;
    look.surface = QColor(250, 250, 255, 230);
    look.shadowColor = QColor(0, 0, 0, 40);
    look.edgeTop = Qt::white;
    look.edgeBottom = QColor(200, 200, 210);
    const QImage card = glassPanelImage(QSizeF(322, 218), look, 1);
    QCOMPARE(card.size(), QSize(322, 218));
    QCOMPARE(glassPanelImage(QSizeF(322, 218), look, 1).cacheKey(), card.cacheKey());
    // Another size, density or colour is an image of its own.
    QVERIFY(glassPanelImage(QSizeF(322, 240), look, 1).cacheKey() != card.cacheKey());
    QCOMPARE(glassPanelImage(QSizeF(322, 218), look, 2).size(), QSize(644, 436));
    // The copy changes the surface colour and nothing else, so a different image shows that this
    // field counts towards the look.
    GlassPanelLook dark = look;
    dark.surface = QColor(30, 30, 40, 230);
    const QImage darkCard = glassPanelImage(QSizeF(322, 218), dark, 1);
    QVERIFY(darkCard.cacheKey() != card.cacheKey());
    // The surface fills the middle (within the rounding of premultiplied
    // pixels), the shadow falls below the panel, and the far corner stays clear.
    const auto near = [](const QColor& shown, const QColor& wanted) {
        // Alpha has to match exactly, while colours may be off by 2: a channel of 250 at alpha 230
        // is stored as about 225 and reads back as about 249.
        return std::abs(shown.red() - wanted.red()) <= 2 && std::abs(shown.green() - wanted.green()) <= 2
            && std::abs(shown.blue() - wanted.blue()) <= 2 && shown.alpha() == wanted.alpha();
    };
    QVERIFY(near(card.pixelColor(161, 109), look.surface));
    QVERIFY(near(darkCard.pixelColor(161, 109), dark.surface));
    const int margin = int(GlassPanelSurface::shadowMargin());
    // The panel ends `margin` above the bottom of the image, so this pixel lies two below the
    // panel, in its shadow.
    QVERIFY(qAlpha(card.pixel(161, 218 - margin + 2)) > 0);
    QCOMPARE(qAlpha(card.pixel(0, 0)), 0);
    // No room for a panel inside the shadow's margins: nothing to draw.
    QVERIFY(glassPanelImage(QSizeF(2 * margin, 100), look, 1).isNull());
}

void tst_ChromeGeometry::wideAndTallPanelsCastTheShadowOfTheirWholeShape_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("corner");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("top bar") << QSizeF(1000, 90) << 18.0 << 1.0;
    QTest::newRow("top bar, dense") << QSizeF(1000, 90) << 18.0 << 2.0;
    // Neither side comes to whole pixels here: 801.5 × 1.25 = 1001.875 and 96.25 × 1.25 =
    // 120.3125, which toSize rounds to 1002 by 120. panelShadow has to round the same way.
    QTest::newRow("fractional density and size") << QSizeF(801.5, 96.25) << 22.0 << 1.25;
    QTest::newRow("tall sheet") << QSizeF(300, 700) << 12.0 << 1.5;
    QTest::newRow("large sheet") << QSizeF(640, 520) << 18.0 << 1.0;
    // Less the two margins of 21 the panel is 34 high, so a corner of 17 makes its ends full half
    // circles with no straight side between them.
    QTest::newRow("capsule") << QSizeF(500, 76) << 17.0 << 1.0;
    QTest::newRow("just above the stretched size") << QSizeF(160, 160) << 18.0 << 1.0;
    QTest::newRow("small card") << QSizeF(120, 80) << 18.0 << 1.0;
}

void tst_ChromeGeometry::wideAndTallPanelsCastTheShadowOfTheirWholeShape()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, corner);
    QFETCH(qreal, ratio);
    const qreal margin = 21;
    const QColor shade(10, 20, 30, 60);
    // The shadow blurred from the whole panel, pixel for pixel.
    QImage mask((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so the painter below takes coordinates in the panel's own units
    // whatever the density.
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        // The inner block ends the painter before the mask is read by the blur.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), size)
                                .adjusted(margin, margin, -margin, -margin)
                                .translated(0, GlassPanelSurface::shadowOffsetY),
                            corner, corner);
        painter.fillPath(path, Qt::black);
    }
    const QImage expected = blurredShadow(mask, GlassPanelSurface::shadowRadius, shade);
    const QImage shadow = panelShadow(size, margin, corner, ratio, shade);
    QCOMPARE(shadow.size(), expected.size());
    QCOMPARE(shadow.devicePixelRatio(), ratio);
    // QImage equality needs equal formats, hence the conversion. There is no tolerance: a shadow
    // put together in any other way must still match the whole blur in each pixel.
    QCOMPARE(shadow.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

void tst_ChromeGeometry::atTop_data()
{
    // The top lies at originY less topMargin, and up to one point below it still counts. With a
    // margin of 10 the top is -10, so an offset of 0 is already scrolled away.
    QTest::addColumn<qreal>("contentY");
    QTest::addColumn<qreal>("originY");
    QTest::addColumn<qreal>("topMargin");
    QTest::addColumn<bool>("atTop");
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
    // The view is moved away from the top first, since a reset is expected there alone. The first
    // trigger value is a starting point and asks for nothing, even at 400.
    trigger.setPosition(400);
    trigger.setTrigger(QStringLiteral("installed"));
    QCOMPARE(reset.count(), 0);
    trigger.setTrigger(QStringLiteral("installed"));
    QCOMPARE(reset.count(), 0);
    trigger.setTrigger(QStringLiteral("updates"));
    QCOMPARE(reset.count(), 1);
    // Half a point from the top counts as being there, so the changed trigger has nothing to
    // reset.
    trigger.setPosition(0.5);
    trigger.setTrigger(QStringLiteral("installed"));
    QCOMPARE(reset.count(), 1);
}

void tst_ChromeGeometry::aShorterContentBringsTheViewWithinReach_data()
{
    QTest::addColumn<qreal>("position");
    QTest::addColumn<qreal>("end");
    // Where the view is asked to go; none when it stays.
    QTest::addColumn<QList<qreal>>("moves");
    QTest::newRow("still within reach") << 1500.0 << 4000.0 << QList<qreal>{};
    QTest::newRow("at the end") << 1500.0 << 1500.0 << QList<qreal>{};
    QTest::newRow("within a point of the end") << 1500.0 << 1499.5 << QList<qreal>{};
    QTest::newRow("content ends above") << 1500.0 << 620.0 << QList<qreal>{620.0};
    // The end can lie above the top when the content is shorter than the view. The target is then
    // the top set by moveTop, -4, and not -300.
    QTest::newRow("all of it fits") << 1500.0 << -300.0 << QList<qreal>{-4.0};
}

void tst_ChromeGeometry::aShorterContentBringsTheViewWithinReach()
{
    QFETCH(qreal, position);
    QFETCH(qreal, end);
    QFETCH(QList<qreal>, moves);
    ScrollResetTrigger trigger;
    // The spy is in place before the setters run, so a move asked for too early, by one of them,
    // would be counted too.
    QSignalSpy moved(&trigger, &ScrollResetTrigger::moveRequested);
    trigger.setTrigger(QStringLiteral("topCharts"));
    trigger.moveTop(-4, 0);
    trigger.setPosition(position);
    trigger.setEnd(end);
    trigger.keepWithinReach();
    QList<qreal> asked;
    for (const QList<QVariant>& move : std::as_const(moved))
        asked.append(move.first().toReal());
    QCOMPARE(asked, moves);
}

void tst_ChromeGeometry::aViewRestingAtItsTopStaysThereWhenTheTopMoves()
{
    // In the calls below, moveTop takes the new top and the offset the view has at that moment. A
    // view resting at the old top is asked to follow: with the top at 0 and the view at 0, a new
    // top of -76 gives one reset.
    ScrollResetTrigger trigger;
    QSignalSpy reset(&trigger, &ScrollResetTrigger::resetRequested);
    trigger.setTrigger(QStringLiteral("browse"));
    // A header filled in above the first row: the view follows the top up.
    trigger.moveTop(-76, 0);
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
    QCOMPARE(reset.count(), 3);
}

void tst_ChromeGeometry::revealFiresEachTimeTheStripComesIntoView()
{
    // The arguments are the strip's position, its height and the viewport's height. Touching an
    // edge counts, so 100 is in view and 101 is not; a strip at -2 with height 1 ends at -1, just
    // above.
    QVERIFY(reachesViewport(0, 1, 100));
    QVERIFY(reachesViewport(100, 1, 100));
    QVERIFY(!reachesViewport(101, 1, 100));
    QVERIFY(!reachesViewport(-2, 1, 100));

    RevealTrigger trigger;
    QSignalSpy revealed(&trigger, &RevealTrigger::revealed);
    trigger.setInView(true);
    // Repeating the same state is no new arrival. The strip has to leave the view before it can
    // fire again.
    trigger.setInView(true);
    QCOMPARE(revealed.count(), 1);
    trigger.setInView(false);
    trigger.setInView(true);
    QCOMPARE(revealed.count(), 2);
}

// The class is declared in a .cpp file, so the generated .moc must be included after it to supply
// the meta-object through which QtTest finds the slots.
QTEST_MAIN(tst_ChromeGeometry)
#include "tst_ChromeGeometry.moc"
