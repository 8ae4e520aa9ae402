#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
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

// How a glass panel looks, apart from its size.
struct GlassPanelLook {
    qreal radius = 18;
    QColor surface;
    QColor shadowColor;
    QColor edgeTop;
    QColor edgeBottom;
};

// The whole of a glass panel (its shadow, surface and edge) as an item of
// `itemSize` shows it, at `ratio` device pixels a point. Panels of one size
// and look (every card of the grid) share one image, made once on the thread
// that draws them; an item too small for a panel gets a null image.
QImage glassPanelImage(const QSizeF& itemSize, const GlassPanelLook& look, qreal ratio);

// The background of a glass panel: a rounded surface with a light edge fading
// from top to bottom and a soft shadow below. The item reaches `shadowMargin`
// beyond the panel on every side, so that the shadow has room to fall. It
// shows the shared image of its size and look rather than painting its own:
// a grid of cards would otherwise paint, and hold, an image a card.
class GlassPanelSurface : public QQuickItem {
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

    qreal radius() const { return look_.radius; }
    void setRadius(qreal radius);
    QColor surface() const { return look_.surface; }
    void setSurface(const QColor& color);
    QColor shadowColor() const { return look_.shadowColor; }
    void setShadowColor(const QColor& color);
    QColor edgeTop() const { return look_.edgeTop; }
    void setEdgeTop(const QColor& color);
    QColor edgeBottom() const { return look_.edgeBottom; }
    void setEdgeBottom(const QColor& color);
    static qreal shadowMargin();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value);

    GlassPanelLook look_;
    // The image the node's texture was made from; read and written while the scene is drawn.
    qint64 shownImage_ = 0;
};

} // namespace tarnova
