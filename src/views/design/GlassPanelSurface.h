#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// A soft shadow: `alphaMask`'s coverage blurred (three box passes
// approximating a Gaussian of `blurRadius` / 2) and tinted with `color`.
QImage blurredShadow(const QImage& alphaMask, double blurRadius, const QColor& color);

// The shadow a glass panel casts, drawn over an item of `itemSize` whose panel
// lies `margin` inside it with `corner` rounding, at `ratio` device pixels a
// point. Panels of one shape and colour (every card of the grid) share one
// image, made once on the thread that paints them.
QImage panelShadow(const QSizeF& itemSize, qreal margin, qreal corner, qreal ratio, const QColor& color);

// The background of a glass panel: a rounded surface with a light edge fading
// from top to bottom and a soft shadow below. The item reaches `shadowMargin`
// beyond the panel on every side, so that the shadow has room to fall.
class GlassPanelSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface WRITE setSurface NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY changed)
    Q_PROPERTY(QColor edgeTop READ edgeTop WRITE setEdgeTop NOTIFY changed)
    Q_PROPERTY(QColor edgeBottom READ edgeBottom WRITE setEdgeBottom NOTIFY changed)
    Q_PROPERTY(qreal shadowMargin READ shadowMargin CONSTANT)
public:
    static constexpr double shadowRadius = 11;
    static constexpr double shadowOffsetY = 4;
    static constexpr double edgeOpacity = 0.35;

    explicit GlassPanelSurface(QQuickItem* parent = nullptr);

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    QColor surface() const { return surface_; }
    void setSurface(const QColor& color);
    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& color);
    QColor edgeTop() const { return edgeTop_; }
    void setEdgeTop(const QColor& color);
    QColor edgeBottom() const { return edgeBottom_; }
    void setEdgeBottom(const QColor& color);
    qreal shadowMargin() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value);

    qreal radius_ = 18;
    QColor surface_;
    QColor shadowColor_;
    QColor edgeTop_;
    QColor edgeBottom_;
};

} // namespace tarnova
