#pragma once

#include "DesignTokens.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tarnova {

// One soft coloured glow of the window backdrop.
struct BackdropGlow {
    ColorToken color;
    QPointF centre;
    double radius;
    bool operator==(const BackdropGlow&) const = default;
};

// The three glows, placed for the window's size.
QList<BackdropGlow> backdropGlows(const QSizeF& size);
// Calls `dot` with the top-left corner of every 2-point dot of the halftone
// texture: a 9-point grid whose first dot is 4 points in from the top and the
// leading edge, with none when the area is 4 points high or less.
void forEachHalftoneDot(const QSizeF& size, const std::function<void(QPointF)>& dot);

// The dot texture on its own. It takes no clicks.
class HalftoneTexture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit HalftoneTexture(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // Paints the texture from a tile of its pattern when the painter maps
    // points to whole pixels, else dot by dot; both paint the same picture.
    static void paintDots(QPainter* painter, const QSizeF& size, const QColor& color);
    // Every dot drawn on its own: what the tile stands in for.
    static void paintDotsOneByOne(QPainter* painter, const QSizeF& size, const QColor& color);
    // One pitch of the pattern in device pixels at `scale`, shared per colour
    // and scale; null when the pitch does not span whole pixels.
    static QImage dotTile(const QColor& color, qreal scale);
};

// The main window's background: a diagonal gradient, three glows and the
// halftone texture, all in the colours of the appearance in effect.
class WindowBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit WindowBackdrop(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

} // namespace tarnova
