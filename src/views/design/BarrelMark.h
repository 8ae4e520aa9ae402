#pragma once

#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace tarnova {

// Draws the product's barrel, centred and at its own proportions, in a
// canvas of `size`: body with a cream halo, lid, staves, two sand hoops with
// rivets, and two highlights, in fixed colours that do not follow the
// appearance. The painter's state is left as it was.
void paintBarrelMark(QPainter& painter, const QSizeF& size);

// The barrel logo, drawn into whatever size its parent gives it.
class BarrelMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit BarrelMark(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};

} // namespace tarnova
