#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Keeps the keys with what shows. Whatever moves a view that scrolls (the
// wheel, a flick and its run-out, the scroll bar, a window laid out anew),
// once the focused control no longer shows whole in it, the view takes the
// keys and keeps the control's place: a key there acts on nothing. The
// control has them again, ringed when the keyboard had put them there, once
// it shows whole; Tab, Backtab and the paging keys go on from it, the view
// brought back to it. A control a click focuses is scrolled whole into view.
// One taller or wider than its view keeps the keys. A view whose items are
// made and taken back as it scrolls finds the control again by its row, or
// through the focus region around it. One per window, beside its focus
// ring; it draws nothing and takes no input. GUI thread only.
class FocusInView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit FocusInView(QQuickItem* parent = nullptr);
    ~FocusInView() override;

    // Gives the keys of `control`, which no longer shows in `view`, to the
    // view; false when the window keeps no such watch.
    static bool hold(QQuickItem& view, QQuickItem& control);
    // Whether `view` holds the keys for a control of its out of sight.
    static bool holdsKeys(const QQuickItem& view);
    // The view around `item` in which it does not show whole: the innermost
    // such flickable that itself shows; null when it shows whole, or could not.
    static QQuickItem* viewHiding(const QQuickItem& item);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void focusChanged();
    void follow(QQuickItem* control);
    Q_SLOT void moved();
    // Asks for a frame, after which the focus is looked at.
    Q_SLOT void schedule();
    void check();
    void park(QQuickItem& view, QQuickItem& control);
    // Gives the keys to `view` from `from`, inside it.
    void takeKeys(QQuickItem& view, QQuickItem& from);
    // The control the view holds the keys for, where it is made and shows;
    // with `make`, made and scrolled to where the view can.
    QQuickItem* keptControl(bool make);
    // Gives the keys back to the kept control once it shows whole.
    void giveBack();
    void release();

    QPointer<QQuickWindow> window_;
    const QQuickWindow* registeredWindow_ = nullptr;
    // The focused control and the flickables around it, whose moves are followed.
    QPointer<QQuickItem> followed_;
    QList<QMetaObject::Connection> moves_;
    // The view that holds the keys, the control it holds them for, and
    // where that control stood among the view's rows: the row's index and
    // the control's place among the row's stops.
    QPointer<QQuickItem> view_;
    QPointer<QQuickItem> control_;
    int row_ = -1;
    int place_ = 0;
    bool ringed_ = false;
    bool parking_ = false;
};

} // namespace tarnova
