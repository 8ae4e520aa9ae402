#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Whether `point` lies inside a rounded rectangle of `size` whose corners have
// `radius`; a negative radius makes it a capsule (a circle when square).
bool roundedRectContains(const QSizeF& size, qreal radius, const QPointF& point);

// The hit shape of a control: as a containment mask, it lets a press count
// only inside the rounded shape, padding included.
class RoundedHitShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit RoundedHitShape(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    bool contains(const QPointF& point) const override;

Q_SIGNALS:
    void radiusChanged();

private:
    qreal radius_ = -1;
};

// A bar inside a capsule, cut off at the capsule's outline: the progress fills
// of the operation capsule. The bar is a rectangle, or itself a capsule.
class CapsuleBar : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal barX READ barX WRITE setBarX NOTIFY changed)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(bool roundedBar READ roundedBar WRITE setRoundedBar NOTIFY changed)
public:
    explicit CapsuleBar(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal barX() const { return barX_; }
    void setBarX(qreal x);
    qreal barWidth() const { return barWidth_; }
    void setBarWidth(qreal width);
    bool roundedBar() const { return roundedBar_; }
    void setRoundedBar(bool rounded);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor color_;
    qreal barX_ = 0;
    qreal barWidth_ = 0;
    bool roundedBar_ = false;
};

} // namespace tarnova
