// Draws the program's icon from the barrel mark into a hicolor icon tree:
// a PNG for every size desktops ask for, and a scalable SVG.
// scripts/make-app-icons.sh runs it over the tree that is installed and
// built in; a test runs it again and compares.

#include "support/ApplicationIdentity.h"
#include "views/design/BarrelMark.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int pixelSides[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// The side of the square the mark is laid out in.
constexpr int scalableSide = 48;

// The PNG holds straight colour. Qt's own conversion from premultiplied
// colour multiplies by an approximate reciprocal (the processor's rcpps),
// whose last bits differ between processors, so a file converted by Qt
// differs by a level in a few edge pixels from one machine to the next.
// Exact integer division draws the same file everywhere.
QImage straightened(const QImage& premultiplied)
{
    QImage straight(premultiplied.size(), QImage::Format_ARGB32);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const QRgb pixel = from[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0 || alpha == 255) {
                to[x] = alpha == 0 ? 0 : pixel;
                continue;
            }
            const auto straighten = [alpha](int channel) { return std::min(255, (channel * 255 + alpha / 2) / alpha); };
            to[x] = qRgba(straighten(qRed(pixel)), straighten(qGreen(pixel)), straighten(qBlue(pixel)), alpha);
        }
    }
    return straight;
}

QString iconPath(const QString& root, const QString& sizeFolder, const QString& suffix)
{
    return QStringLiteral("%1/hicolor/%2/apps/%3.%4").arg(root, sizeFolder, tarnova::applicationId(), suffix);
}

bool writePng(const QString& root, int side)
{
    const QString path = iconPath(root, QStringLiteral("%1x%1").arg(side), QStringLiteral("png"));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        tarnova::paintBarrelMark(painter, QSizeF(side, side));
    }
    return QDir().mkpath(QFileInfo(path).absolutePath()) && straightened(image).save(path, "PNG");
}

bool writeSvg(const QString& root)
{
    const QString path = iconPath(root, QStringLiteral("scalable"), QStringLiteral("svg"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(scalableSide, scalableSide));
    generator.setViewBox(QRect(0, 0, scalableSide, scalableSide));
    generator.setTitle(QStringLiteral("Tarnova"));
    generator.setDescription(QStringLiteral("The Tarnova barrel"));
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    tarnova::paintBarrelMark(painter, QSizeF(scalableSide, scalableSide));
    return painter.end();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: tarnova_make_icons ICONS_FOLDER\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int side : pixelSides) {
        if (!writePng(root, side)) {
            std::fprintf(stderr, "tarnova_make_icons: cannot write the %dx%d icon\n", side, side);
            return 1;
        }
    }
    if (!writeSvg(root)) {
        std::fputs("tarnova_make_icons: cannot write the scalable icon\n", stderr);
        return 1;
    }
    return 0;
}
