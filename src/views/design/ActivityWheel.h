#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The eight ticks of the activity indicator, fading round the circle, drawn
// as one item: a spinner waits on many cards at once, and eight items each
// would cost every card's creation and every frame that shows or hides it.
class ActivityWheel : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit ActivityWheel(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor color_;
};

} // namespace tarnova
