/*
 * Turns a platform symbol name into a tinted picture of an icon file. The table maps the name to a
 * resource path; the setters store what the look depends on and request a repaint, and paint then
 * reads the SVG, rewrites its stroke width, renders it and colours the result. Two caches save
 * work: the SVG sources, kept for the life of the process, and the finished images, kept per
 * painting thread up to a byte limit.
 */
#include "Symbols.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <algorithm>

namespace tarnova {

namespace {

struct SymbolEntry {
    const char* name;
    const char* file;
};

// Platform symbol names and the open icon (Tabler Icons) drawn in their place.
constexpr SymbolEntry symbolTable[] = {
    {"arrow.clockwise", "outline/rotate-clockwise"},
    {"arrow.down", "outline/arrow-down"},
    {"arrow.down.circle", "outline/circle-arrow-down"},
    {"arrow.down.to.line", "outline/arrow-bar-to-down"},
    {"arrow.right", "outline/arrow-right"},
    {"arrow.right.circle", "outline/circle-arrow-right"},
    {"arrow.triangle.2.circlepath", "outline/refresh"},
    {"arrow.up.arrow.down", "outline/arrows-sort"},
    {"arrow.up.circle", "outline/circle-arrow-up"},
    {"books.vertical", "outline/books"},
    {"bubble.left.and.bubble.right", "outline/messages"},
    {"camera", "outline/camera"},
    {"chart.line.uptrend.xyaxis", "outline/chart-line"},
    {"checklist", "outline/checklist"},
    {"checkmark", "outline/check"},
    {"checkmark.circle", "outline/circle-check"},
    {"checkmark.circle.fill", "filled/circle-check"},
    {"chevron.down", "outline/chevron-down"},
    {"chevron.right", "outline/chevron-right"},
    {"circle", "outline/circle"},
    {"circle.fill", "filled/circle"},
    {"clock", "outline/clock"},
    {"clock.badge.checkmark", "outline/clock-check"},
    {"command", "outline/command"},
    {"doc.richtext", "outline/file-text"},
    {"document.on.document", "outline/copy"},
    {"ellipsis.circle", "outline/dots-circle-horizontal"},
    {"exclamationmark.triangle", "outline/alert-triangle"},
    {"film", "outline/movie"},
    {"folder", "outline/folder"},
    {"gamecontroller", "outline/device-gamepad-2"},
    {"gearshape", "outline/settings"},
    {"globe", "outline/world"},
    {"graduationcap", "outline/school"},
    {"hammer", "outline/hammer"},
    {"hand.raised", "outline/hand-stop"},
    {"icloud", "outline/cloud"},
    {"info.circle", "outline/info-circle"},
    {"ladybug", "outline/bug"},
    {"list.bullet", "outline/list"},
    {"lock", "outline/lock"},
    {"lock.shield", "outline/shield-lock"},
    {"macwindow", "outline/app-window"},
    {"magnifyingglass", "outline/search"},
    {"minus.circle", "outline/circle-minus"},
    {"music.note", "outline/music"},
    {"network", "outline/network"},
    {"paintbrush", "outline/brush"},
    {"paintpalette", "outline/palette"},
    {"play.fill", "filled/player-play"},
    {"questionmark.circle", "outline/help-circle"},
    {"shippingbox", "outline/package"},
    {"shippingbox.fill", "filled/package"},
    {"sparkles", "outline/sparkles"},
    {"square.grid.2x2", "outline/layout-grid"},
    {"square.stack.3d.up", "outline/stack-2"},
    {"star", "outline/star"},
    {"stethoscope", "outline/stethoscope"},
    {"textformat", "outline/typography"},
    {"trash", "outline/trash"},
    {"tray.and.arrow.down", "outline/download"},
    {"wrench.and.screwdriver", "outline/tools"},
    {"xmark", "outline/x"},
    {"xmark.circle", "outline/circle-x"},
    {"xmark.circle.fill", "filled/circle-x"},
};

// Reads each file once. One that cannot be opened is remembered as empty bytes and not tried
// again; paint then stops at the renderer's validity check.
QByteArray svgSource(const QString& path)
{
    static QHash<QString, QByteArray> sources;
    auto found = sources.constFind(path);
    if (found == sources.constEnd()) {
        QFile file(path);
        found = sources.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

} // namespace

// The match is exact and case-sensitive: "arrow.down" gives
// ":/tarnova/icons/outline/arrow-down.svg", while "arrow" gives nothing.
std::optional<QString> symbolFile(QStringView symbolName)
{
    for (const SymbolEntry& entry : symbolTable)
        if (symbolName == QLatin1String(entry.name))
            return QStringLiteral(":/tarnova/icons/%1.svg").arg(QLatin1String(entry.file));
    return std::nullopt;
}

QStringList symbolNames()
{
    QStringList names;
    for (const SymbolEntry& entry : symbolTable)
        names.append(QLatin1String(entry.name));
    return names;
}

SymbolIcon::SymbolIcon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    updateImplicitSize();
}

void SymbolIcon::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    Q_EMIT nameChanged();
    // A name without a file still needs the repaint: paint then draws nothing, which clears the
    // former symbol.
    update();
}

void SymbolIcon::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void SymbolIcon::setPointSize(qreal size)
{
    if (qFuzzyCompare(size, pointSize_))
        return;
    pointSize_ = size;
    // Before the signal, so that handlers of pointSizeChanged already see the new implicit size.
    updateImplicitSize();
    Q_EMIT pointSizeChanged();
    update();
}

void SymbolIcon::setBold(bool bold)
{
    if (bold == bold_)
        return;
    bold_ = bold;
    Q_EMIT boldChanged();
    update();
}

qreal SymbolIcon::boxSide(qreal pointSize)
{
    // Whole units keep the box's edges even: 13 points give 16.25, so 16.
    return std::round(pointSize * 1.25);
}

qreal SymbolIcon::strokeWidth(qreal pointSize, bool bold)
{
    // The wanted width in pixels grows with the point size, plus a constant that keeps small
    // symbols from looking thin. At 13 points regular that is 1.34 pixels; the box of 16 makes a
    // pixel 1.5 grid units, so the stroke is 2.01, and bold gives 1.91 pixels, or 2.865 units.
    const qreal pixels = bold ? 0.12 * pointSize + 0.35 : 0.08 * pointSize + 0.3;
    // A point size under 0.4 rounds to a box of 0; the lower bound of 1 avoids dividing by it.
    const qreal unitsPerPixel = 24.0 / std::max<qreal>(boxSide(pointSize), 1.0);
    // The upper limit takes hold at small sizes: 5 points bold would need 3.8 units and gets 3.5.
    return std::clamp(pixels * unitsPerPixel, 1.0, 3.5);
}

void SymbolIcon::updateImplicitSize()
{
    const qreal side = boxSide(pointSize_);
    setImplicitSize(side, side);
}

void SymbolIcon::paint(QPainter* painter)
{
    const auto path = symbolFile(name_);
    if (!path)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF box = size();
    // Follows the point size, not the item's actual size, so an item stretched past its implicit
    // size gets a proportionally thicker line.
    const qreal stroke = strokeWidth(pointSize_, bold_);
    // Symbols recur across a window (every card's buttons): each look is drawn once.
    thread_local QCache<QString, QImage> drawn(4 * 1024 * 1024);
    // Holds everything that changes the pixels. A new input to the drawing must join the key, or
    // an image made for another look would be shown.
    const QString key = QStringLiteral("%1/%2/%3x%4/%5/%6")
                            .arg(*path)
                            .arg(stroke)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(ratio)
                            .arg(color_.name(QColor::HexArgb));
    if (const QImage* held = drawn.object(key)) {
        painter->drawImage(QPointF(0, 0), *held);
        return;
    }
    QByteArray source = svgSource(*path);
    // A plain text replacement on this call's own copy, so the cached source keeps its "2" for
    // other sizes. A file without exactly this attribute text is drawn with the widths it has.
    source.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(stroke, 'f', 2) + '"');
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return;
    // Drawn in black, then the one colour takes the shape over.
    QImage image((box * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A box without width or height gives a null image, which cannot be painted on.
    if (image.isNull())
        return;
    // Set before the painter starts, so that the drawing below stays in item units: a box of 16 at
    // ratio 2 has 32 pixels a side but is still addressed as 0 to 16.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter shape(&image);
        shape.setRenderHint(QPainter::Antialiasing);
        const qreal side = std::min(box.width(), box.height());
        // The largest centred square: a box of 40 by 16 gets a side of 16 starting at x 12.
        renderer.render(&shape, QRectF((box.width() - side) / 2, (box.height() - side) / 2, side, side));
        // Keeps the coverage of the shape and replaces its colour, so the smoothed edges survive
        // and a translucent colour stays translucent.
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(QRectF(QPointF(0, 0), box), color_);
    }
    // The cache owns the copy, which shares its pixels with the local image. The cost is in bytes:
    // 32 by 32 pixels take 4096, so 1024 such images fit. An image over the whole limit is deleted
    // on insertion, which is why the local one is drawn next.
    drawn.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    painter->drawImage(QPointF(0, 0), image);
}

} // namespace tarnova
