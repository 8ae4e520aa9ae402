#pragma once

#include "DesignTokens.h"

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

    static void paintDots(QPainter* painter, const QSizeF& size, const QColor& color);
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
