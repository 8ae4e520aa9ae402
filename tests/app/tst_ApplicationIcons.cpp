// The program's icons as committed are what the generator draws from the
// barrel mark: a changed mark with icons not drawn again fails here, and
// so does a size missing from the tree that is installed and built in.

#include "FileTree.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using tarnova::test::filesBelow;
using tarnova::test::readFile;

namespace {

const QString committed = QStringLiteral(TARNOVA_ICONS_FOLDER);

QString pngPath(int side)
{
    return QStringLiteral("hicolor/%1x%1/apps/io.github.tarnova.Tarnova.png").arg(side);
}

// The same drawing on another machine may differ in the last bit of its
// arithmetic (the maths library's and the paint engine's code for each
// processor), which moves an edge pixel's coverage by a level. So pictures
// count as the same drawing when no channel of any pixel, in premultiplied
// colour, is more than this many levels off...
constexpr int levelsOff = 2;
// ...and at most this share of the pixels is off at all.
constexpr double shareOff = 0.005;

QRgb premultipliedExactly(QRgb pixel)
{
    const int alpha = qAlpha(pixel);
    const auto times = [alpha](int channel) { return (channel * alpha + 127) / 255; };
    return qRgba(times(qRed(pixel)), times(qGreen(pixel)), times(qBlue(pixel)), alpha);
}

// Why `drawn` is not the drawing `committed` holds; empty when it is.
QString drawingDifference(const QImage& committedPicture, const QImage& drawnPicture)
{
    if (committedPicture.size() != drawnPicture.size())
        return QStringLiteral("the size differs");
    const QImage a = committedPicture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = drawnPicture.convertToFormat(QImage::Format_ARGB32);
    qint64 off = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = premultipliedExactly(a.pixel(x, y));
            const QRgb q = premultipliedExactly(b.pixel(x, y));
            const int apart = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            off += apart > 0 ? 1 : 0;
            worst = std::max(worst, apart);
        }
    const qint64 allowed = qint64(shareOff * a.width() * a.height());
    if (worst <= levelsOff && off <= allowed)
        return {};
    return QStringLiteral("%1 pixels off (%2 allowed), up to %3 levels (%4 allowed)")
        .arg(off)
        .arg(allowed)
        .arg(worst)
        .arg(levelsOff);
}

QImage withPixelsOff(QImage picture, int count, int levels)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // Opaque pixels a few apart, where a change of level shows in every channel.
    int changed = 0;
    for (int y = 0; y < picture.height() && changed < count; y += 3)
        for (int x = 0; x < picture.width() && changed < count; x += 3) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) != 255)
                continue;
            const int red = qRed(pixel) + (qRed(pixel) + levels > 255 ? -levels : levels);
            picture.setPixel(x, y, qRgba(red, qGreen(pixel), qBlue(pixel), 255));
            ++changed;
        }
    return picture;
}

} // namespace

class tst_ApplicationIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySizeIsThere_data();
    void everySizeIsThere();
    void scalableIconDrawsLikeThePictures();
    void committedIconsAreDrawnFromTheMark();
    void toleranceSeesOnlyRealChanges_data();
    void toleranceSeesOnlyRealChanges();
};

void tst_ApplicationIcons::everySizeIsThere_data()
{
    QTest::addColumn<int>("side");
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QTest::addRow("%d", side) << side;
}

void tst_ApplicationIcons::everySizeIsThere()
{
    QFETCH(int, side);
    const QImage icon(committed + QLatin1Char('/') + pngPath(side));
    QCOMPARE(icon.size(), QSize(side, side));
    QVERIFY(icon.hasAlphaChannel());
    // The mark fills the middle and leaves the corners clear.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(side / 2, side / 2)), 255);
}

void tst_ApplicationIcons::scalableIconDrawsLikeThePictures()
{
    QSvgRenderer renderer(committed + QStringLiteral("/hicolor/scalable/apps/io.github.tarnova.Tarnova.svg"));
    QVERIFY(renderer.isValid());
    constexpr int side = 128;
    QImage scalable(side, side, QImage::Format_ARGB32);
    scalable.fill(Qt::transparent);
    {
        QPainter painter(&scalable);
        renderer.render(&painter);
    }
    const QImage picture = QImage(committed + QLatin1Char('/') + pngPath(side)).convertToFormat(QImage::Format_ARGB32);
    // The same drawing through another paint engine: edges may differ by a
    // shade, the parts may not.
    qint64 difference = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb a = scalable.pixel(x, y);
            const QRgb b = picture.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) +
                          qAbs(qAlpha(a) - qAlpha(b));
        }
    const double meanDifference = double(difference) / (side * side * 4);
    QVERIFY2(meanDifference < 2, qPrintable(QString::number(meanDifference)));
}

void tst_ApplicationIcons::committedIconsAreDrawnFromTheMark()
{
    QTemporaryDir drawn;
    QVERIFY(drawn.isValid());
    QProcess generator;
    generator.start(QStringLiteral(TARNOVA_MAKE_ICONS), {drawn.path()});
    QVERIFY(generator.waitForFinished(60000));
    QCOMPARE(generator.readAllStandardError(), QByteArray());
    QCOMPARE(generator.exitCode(), 0);

    const QStringList files = filesBelow(committed);
    QCOMPARE(filesBelow(drawn.path()), files);
    QVERIFY(files.contains(QStringLiteral("hicolor/scalable/apps/io.github.tarnova.Tarnova.svg")));
    for (const QString& file : files) {
        const QString before = committed + QLatin1Char('/') + file;
        const QString after = drawn.filePath(file);
        // Pictures compare by their pixels, so that a different compression
        // of the same picture does not count; the SVG is text and compares exactly.
        if (file.endsWith(QLatin1String(".png"))) {
            const QString difference = drawingDifference(QImage(before), QImage(after));
            QVERIFY2(difference.isEmpty(),
                     qPrintable(file + QStringLiteral(" is not what the mark draws (") + difference +
                                QStringLiteral("); run scripts/make-app-icons.sh")));
        } else
            QVERIFY2(readFile(after) == readFile(before),
                     qPrintable(file + QStringLiteral(" is not what the mark draws; run scripts/make-app-icons.sh")));
    }
}

void tst_ApplicationIcons::toleranceSeesOnlyRealChanges_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("same");
    for (const int side : {48, 512}) {
        QTest::addRow("%d, as committed", side) << side << QStringLiteral("none") << true;
        QTest::addRow("%d, a level off in a few pixels", side) << side << QStringLiteral("few") << true;
        QTest::addRow("%d, two levels off in a few pixels", side) << side << QStringLiteral("fewTwo") << true;
        QTest::addRow("%d, three levels off in one pixel", side) << side << QStringLiteral("oneThree") << false;
        QTest::addRow("%d, a level off in many pixels", side) << side << QStringLiteral("many") << false;
        QTest::addRow("%d, moved by a pixel", side) << side << QStringLiteral("moved") << false;
        QTest::addRow("%d, a rivet gone", side) << side << QStringLiteral("rivet") << false;
        QTest::addRow("%d, another size", side) << side << QStringLiteral("size") << false;
    }
}

void tst_ApplicationIcons::toleranceSeesOnlyRealChanges()
{
    QFETCH(int, side);
    QFETCH(QString, change);
    QFETCH(bool, same);
    const QImage picture = QImage(committed + QLatin1Char('/') + pngPath(side)).convertToFormat(QImage::Format_ARGB32);
    QImage changed = picture;
    if (change == QLatin1String("few"))
        changed = withPixelsOff(picture, side == 48 ? 2 : 18, 1);
    else if (change == QLatin1String("fewTwo"))
        changed = withPixelsOff(picture, 2, 2);
    else if (change == QLatin1String("oneThree"))
        changed = withPixelsOff(picture, 1, 3);
    else if (change == QLatin1String("many"))
        changed = withPixelsOff(picture, side * side / 100, 1);
    else if (change == QLatin1String("moved")) {
        changed.fill(Qt::transparent);
        QPainter(&changed).drawImage(QPoint(1, 0), picture);
    } else if (change == QLatin1String("rivet")) {
        // The top left rivet of the 48-unit design, painted over in the hoop's sand.
        QPainter painter(&changed);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 48.0, side / 48.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(picture.pixel(side * 18 / 48, side * 16 / 48)));
        painter.drawEllipse(QPointF(12, 16.5), 1.4, 1.4);
    } else if (change == QLatin1String("size"))
        changed = picture.scaled(side - 1, side - 1);
    QCOMPARE(drawingDifference(picture, changed).isEmpty(), same);
}

QTEST_GUILESS_MAIN(tst_ApplicationIcons)
#include "tst_ApplicationIcons.moc"
