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

using tarnova::test::filesBelow;
using tarnova::test::readFile;

namespace {

const QString committed = QStringLiteral(TARNOVA_ICONS_FOLDER);

QString pngPath(int side)
{
    return QStringLiteral("hicolor/%1x%1/apps/io.github.tarnova.Tarnova.png").arg(side);
}

} // namespace

class tst_ApplicationIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySizeIsThere_data();
    void everySizeIsThere();
    void scalableIconDrawsLikeThePictures();
    void committedIconsAreDrawnFromTheMark();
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
        // of the same picture does not count.
        if (file.endsWith(QLatin1String(".png")))
            QVERIFY2(QImage(after).convertToFormat(QImage::Format_ARGB32) ==
                         QImage(before).convertToFormat(QImage::Format_ARGB32),
                     qPrintable(file + QStringLiteral(" is not what the mark draws; run scripts/make-app-icons.sh")));
        else
            QVERIFY2(readFile(after) == readFile(before),
                     qPrintable(file + QStringLiteral(" is not what the mark draws; run scripts/make-app-icons.sh")));
    }
}

QTEST_GUILESS_MAIN(tst_ApplicationIcons)
#include "tst_ApplicationIcons.moc"
