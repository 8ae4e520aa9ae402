#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The control that Tab reaches next from the place `from` holds in its
// window, shown or not, skipping what is hidden or disabled, or the one the
// focus region around `from` names; null when there is none but `from`.
QQuickItem* shownFocusNeighbour(QQuickItem& from);

// Keeps the keys on a control that shows. When the item that has the
// window's keyboard focus hides (by itself or with what holds it) or is
// disabled, the focus goes on to shownFocusNeighbour, once the change has
// settled, unless the item came back or something else took the focus
// meanwhile. When a popup or sheet closes and leaves the focus on no
// control, it goes back to the control that had it before, or to that
// one's neighbour when it no longer shows. Inside popups the focus follows
// their own rules. The focus ring follows as it follows any focus the
// keyboard moved. One per window, beside its focus ring; it draws nothing
// and takes no input.
class FocusHandOff : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit FocusHandOff(QQuickItem* parent = nullptr);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watch(QQuickWindow* window);
    void followFocus();
    void follow(QQuickItem* item);
    void checkFollowed();
    void handOff();
    bool isControl(const QQuickItem* item) const;
    void returnFromPopup();

    QPointer<QQuickWindow> window_;
    // The focused item, followed while it shows and can be used.
    QPointer<QQuickItem> followed_;
    // The item the focus leaves once the change has settled.
    QPointer<QQuickItem> departing_;
    // The last control outside popups that had the focus.
    QPointer<QQuickItem> lastControl_;
    bool focusInPopup_ = false;
};

} // namespace tarnova
