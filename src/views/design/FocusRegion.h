#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The controls under `item` that Tab stops at, in the order of the item
// tree: shown, enabled and taking the focus on Tab, popups left out.
QList<QQuickItem*> shownStopsIn(QQuickItem& item);

// A part of a window that orders the keyboard's stops inside it itself: a
// list that makes its rows only as they show, and takes rows back for
// reuse, has stops that Qt's own Tab chain would visit in the order the
// rows were made, and rows it has not made Tab would never reach. While
// the focus is inside the region, Tab, Backtab and the paging keys ask the
// region where it goes; Tab coming from outside enters it where the region
// says; and a stop inside it that stops showing is replaced where the
// region says. GUI thread only.
class FocusRegion {
public:
    FocusRegion() = default;
    FocusRegion(const FocusRegion&) = delete;
    FocusRegion& operator=(const FocusRegion&) = delete;
    virtual ~FocusRegion();

    QQuickItem* regionItem() const { return item_; }
    // The item whose stops the region orders; null for none.
    void setRegionItem(QQuickItem* item);

    // The stop Tab (forward) or Backtab reaches from `from`, a stop inside
    // the region; null when it leaves the region.
    virtual QQuickItem* step(QQuickItem& from, bool forward) = 0;
    // The stop Tab reaches coming into the region forward or backward, where
    // Qt's own chain would reach `candidate` inside it; null for none.
    virtual QQuickItem* entry(QQuickItem& candidate, bool forward) = 0;
    // Where the focus goes from `focused` on one of the paging keys (Page
    // Up, Page Down, Home, End); null when the key is not the region's.
    virtual QQuickItem* page(QQuickItem& focused, int key) = 0;
    // The stop that takes the focus when `departing`, inside the region,
    // stops showing; null to leave it to the window's order.
    virtual QQuickItem* replacement(QQuickItem& departing) = 0;
    // The control that stands for `remembered`, the one a view of the
    // region holds the keys for while it is out of sight, where the region
    // has it made (with `make`, made and scrolled to); null when it is gone.
    virtual QQuickItem* keptControl(QQuickItem* remembered, bool make)
    {
        Q_UNUSED(make)
        return remembered;
    }

    // The region whose item holds `item`; null for none.
    static FocusRegion* around(const QQuickItem& item);

private:
    QPointer<QQuickItem> item_;
    QMetaObject::Connection destroyed_;
    QMetaObject::Connection windowChanged_;
};

// The row of the list view `list` at `index` where it is made and shows;
// with `make`, the list makes it and scrolls to it first. Null for none.
QQuickItem* listRowAt(QQuickItem& list, int index, bool make);
// The index of the row of the list view `list` that holds `item`; -1 outside one.
int listRowIndexOf(const QQuickItem& list, const QQuickItem& item);

// The stop the paging keys reach from `focused` inside `flickable`, whose
// stops are all made where they show: Page Down and Page Up scroll it a
// screen on or back and give the focus to the stop that shows nearest to
// where `focused` showed, Home and End scroll to its top or end and give it
// to the first or last stop that shows; null for another key.
QQuickItem* pageThroughFlickable(QQuickItem& flickable, QQuickItem& focused, int key);

// A list view whose header, rows and footer Tab and Backtab walk in the
// order they show, a row at a time, making and scrolling to a row not made
// yet; coming from outside, Tab enters at the first stop that shows and
// Backtab at the last. Qt's own chain follows the order the rows were made
// in, which scrolling turns round. The paging keys move through it as
// through any flickable.
class ListViewFocusOrder : public QObject, public FocusRegion {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* list READ regionItem WRITE setList NOTIFY listChanged)
public:
    using QObject::QObject;

    void setList(QQuickItem* list);

    QQuickItem* step(QQuickItem& from, bool forward) override;
    QQuickItem* entry(QQuickItem& candidate, bool forward) override;
    QQuickItem* page(QQuickItem& focused, int key) override;
    QQuickItem* replacement(QQuickItem&) override { return nullptr; }

Q_SIGNALS:
    void listChanged();
};

} // namespace tarnova
