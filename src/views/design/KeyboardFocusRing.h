#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Scrolls every flickable around `item` just far enough that the item shows
// whole, with `margin` to spare where there is room; a flickable too short
// for it shows its top.
void scrollIntoView(QQuickItem& item, qreal margin);

// Follows the window's keyboard focus: after Tab or Backtab moves the focus,
// it covers the focused item (so that the ring drawn inside it shows where
// the keys go) and scrolls the item into view; a click (but on a scroll
// bar, which moves a view and takes no focus) hides it until the
// keyboard moves the focus again. One per window, above everything else;
// it never takes a click, so a click lands on what it outlines.
class KeyboardFocusRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target NOTIFY targetChanged)
    Q_PROPERTY(bool focusRingVisible READ focusRingVisible NOTIFY targetChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    // Room left between a focused item and the edge of the area it scrolls in.
    static constexpr qreal scrollMargin = 12;
    // How far the ring lies outside the focused item, and how thick it is.
    static constexpr qreal outset = 3;
    static constexpr qreal lineWidth = 2;

    explicit KeyboardFocusRing(QQuickItem* parent = nullptr);
    ~KeyboardFocusRing() override;

    QQuickItem* target() const { return target_; }
    bool focusRingVisible() const { return target_ != nullptr; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // The keyboard is about to move the focus of `window` by a path of its
    // own (a list ordering its stops): the ring shows on the next focus as after Tab.
    static void noteKeyboardMove(const QQuickWindow& window);
    // Whether the ring of its window is on `item`.
    static bool rings(const QQuickItem& item);

    bool contains(const QPointF&) const override { return false; }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void targetChanged();
    void colorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void followFocus();
    void setTarget(QQuickItem* target);
    void cover();

    QPointer<QQuickWindow> window_;
    // The window the ring is listed under, by address.
    const QQuickWindow* registeredWindow_ = nullptr;
    QPointer<QQuickItem> target_;
    bool keyboardMovedFocus_ = false;
    QColor color_;
};

} // namespace tarnova
