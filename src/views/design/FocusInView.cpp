#include "FocusInView.h"

#include "FocusRegion.h"
#include "KeyboardFocusRing.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QScopedValueRollback>

#include <algorithm>

namespace tarnova {

namespace {

// Layout rounds positions: a control this close to an edge still shows whole.
constexpr qreal tolerance = 0.5;

QHash<const QQuickWindow*, FocusInView*>& watchesByWindow()
{
    static QHash<const QQuickWindow*, FocusInView*> all;
    return all;
}

qreal number(const QQuickItem& item, const char* name)
{
    return item.property(name).toReal();
}

bool usable(const QQuickItem* item)
{
    return item && item->isVisible() && item->isEnabled();
}

bool isFlickable(const QQuickItem& item)
{
    return item.inherits("QQuickFlickable");
}

bool movesFocus(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return key.modifiers() == Qt::NoModifier;
    default:
        return false;
    }
}

// Whether [start, end) lies within an extent, `margin` to spare where the
// extent leaves room for it. One longer than the extent could never show
// whole there and counts as shown.
bool within(qreal start, qreal end, qreal extent, qreal margin)
{
    if (end - start > extent + tolerance)
        return true;
    const qreal spare = std::clamp((extent - (end - start)) / 2, 0.0, margin);
    return start >= spare - tolerance && end <= extent - spare + tolerance;
}

// The innermost flickable around `item` along whose scrolling axes the item
// does not show whole, with `margin` to spare, that itself shows in the
// flickables around it, else the outermost such one; null for none.
QQuickItem* flickableHiding(const QQuickItem& item, qreal margin)
{
    QQuickItem* hiding = nullptr;
    for (QQuickItem* at = item.parentItem(); at; at = at->parentItem()) {
        if (!isFlickable(*at))
            continue;
        const QRectF area = item.mapRectToItem(at, QRectF(0, 0, item.width(), item.height()));
        // Only an axis the view scrolls along can bring the item back.
        const bool vertical = number(*at, "contentHeight") > at->height() + tolerance;
        const bool horizontal = number(*at, "contentWidth") > at->width() + tolerance;
        const bool hides = (vertical && !within(area.top(), area.bottom(), at->height(), margin))
            || (horizontal && !within(area.left(), area.right(), at->width(), margin));
        const QRectF viewport(0, 0, at->width(), at->height());
        if (hides
            && (!hiding || !hiding->mapRectToItem(at, QRectF(0, 0, hiding->width(), hiding->height())).intersects(viewport)))
            hiding = at;
    }
    return hiding;
}

} // namespace

FocusInView::FocusInView(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // Before the window's own filters: a key moving on from a view that
    // holds the keys goes on from the control it holds them for.
    QCoreApplication::instance()->installEventFilter(this);
}

FocusInView::~FocusInView()
{
    if (watchesByWindow().value(registeredWindow_) == this)
        watchesByWindow().remove(registeredWindow_);
}

bool FocusInView::hold(QQuickItem& view, QQuickItem& control)
{
    FocusInView* watch = watchesByWindow().value(view.window());
    if (!watch)
        return false;
    watch->park(view, control);
    return true;
}

bool FocusInView::holdsKeys(const QQuickItem& view)
{
    const FocusInView* watch = watchesByWindow().value(view.window());
    return watch && watch->view_ == &view && watch->window_ && watch->window_->activeFocusItem() == &view;
}

QQuickItem* FocusInView::viewHiding(const QQuickItem& item)
{
    return flickableHiding(item, 0);
}

void FocusInView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
}

void FocusInView::watch(QQuickWindow* window)
{
    if (window_ == window && registeredWindow_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    // By the address it was entered with: the window may be gone by now.
    if (watchesByWindow().value(registeredWindow_) == this)
        watchesByWindow().remove(registeredWindow_);
    window_ = window;
    registeredWindow_ = window;
    release();
    follow(nullptr);
    if (!window_)
        return;
    watchesByWindow().insert(window_, this);
    connect(window_, &QQuickWindow::activeFocusItemChanged, this, &FocusInView::focusChanged);
    // Once a frame has laid out what moved (a flick's run-out, a relayout):
    // a list view places its rows only then, so between frames they may
    // stand where they will not show.
    connect(window_, &QQuickWindow::afterAnimating, this, &FocusInView::check);
}

bool FocusInView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !window_ || watched != window_ || !view_
        || window_->activeFocusItem() != view_)
        return false;
    if (!movesFocus(static_cast<const QKeyEvent&>(*event)))
        return false;
    // The key goes on from the control, as it would have had the view not moved.
    QQuickItem* kept = keptControl(true);
    if (!usable(kept))
        return false;
    release();
    kept->forceActiveFocus(Qt::OtherFocusReason);
    return false;
}

void FocusInView::focusChanged()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (parking_ || (view_ && focused == view_))
        return;
    const bool control = focused && focused->activeFocusOnTab() && focused != window_->contentItem();
    // A container inside the view may take the focus as the control goes
    // (a loader whose item ends): the view keeps holding the keys.
    if (view_ && focused && !control && view_->isAncestorOf(focused)) {
        schedule();
        return;
    }
    release();
    follow(control ? focused : nullptr);
    if (!control)
        return;
    // A click on a control half in view brings it whole into view, as Tab does.
    if (focused->property("focusReason").toInt() == Qt::MouseFocusReason
        && flickableHiding(*focused, 0))
        scrollIntoView(*focused, 0);
    schedule();
}

void FocusInView::follow(QQuickItem* item)
{
    for (const QMetaObject::Connection& move : std::as_const(moves_))
        disconnect(move);
    moves_.clear();
    followed_ = item;
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (!isFlickable(*at))
            continue;
        moves_.append(connect(at, SIGNAL(contentYChanged()), this, SLOT(moved())));
        moves_.append(connect(at, SIGNAL(contentXChanged()), this, SLOT(moved())));
        moves_.append(connect(at, &QQuickItem::heightChanged, this, &FocusInView::schedule));
        moves_.append(connect(at, &QQuickItem::widthChanged, this, &FocusInView::schedule));
    }
}

void FocusInView::moved()
{
    // A hand moving the view (the wheel, a flick) may carry a control out of
    // sight between frames, and a key pressed then would reach it: the
    // check is made at once. A view moved by the program waits for the frame
    // that lays it out.
    const QQuickItem* view = qobject_cast<const QQuickItem*>(sender());
    if (view && view->property("moving").toBool())
        check();
    else
        schedule();
}

void FocusInView::schedule()
{
    if (window_)
        window_->update();
}

void FocusInView::check()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!focused)
        return;
    if (view_) {
        if (focused != view_ && view_->isAncestorOf(focused) && !focused->activeFocusOnTab())
            takeKeys(*view_, *focused);
        if (window_->activeFocusItem() == view_)
            giveBack();
        return;
    }
    if (focused != followed_ || !focused->isVisible())
        return;
    if (QQuickItem* view = flickableHiding(*focused, 0))
        park(*view, *focused);
}

void FocusInView::park(QQuickItem& view, QQuickItem& control)
{
    if (view_ == &view && window_ && window_->activeFocusItem() == &view)
        return;
    ringed_ = KeyboardFocusRing::rings(control);
    view_ = &view;
    control_ = &control;
    row_ = -1;
    place_ = 0;
    // A list view makes its rows as they show and takes them back: the
    // control is found again by its row and its place among the row's stops.
    if (view.inherits("QQuickItemView")) {
        row_ = listRowIndexOf(view, control);
        if (QQuickItem* row = listRowAt(view, row_, false))
            place_ = std::max<int>(0, shownStopsIn(*row).indexOf(&control));
    }
    takeKeys(view, control);
    follow(&view);
}

void FocusInView::takeKeys(QQuickItem& view, QQuickItem& from)
{
    // The focus passes the scopes around on its way.
    const QScopedValueRollback parking(parking_, true);
    // A focus scope on the way would give the focus back to what had it.
    for (QQuickItem* at = &from; at && at != &view; at = at->parentItem()) {
        if (at->hasFocus())
            at->setFocus(false);
    }
    view.forceActiveFocus(Qt::OtherFocusReason);
}

QQuickItem* FocusInView::keptControl(bool make)
{
    if (!view_)
        return nullptr;
    QQuickItem* remembered = control_;
    if (row_ >= 0) {
        QQuickItem* row = listRowAt(*view_, row_, make);
        const QList<QQuickItem*> stops = row ? shownStopsIn(*row) : QList<QQuickItem*>();
        remembered = stops.isEmpty() ? nullptr : stops.at(std::clamp(place_, 0, int(stops.size()) - 1));
    }
    if (FocusRegion* region = FocusRegion::around(*view_))
        return region->keptControl(remembered, make);
    return remembered;
}

void FocusInView::giveBack()
{
    QQuickItem* control = keptControl(false);
    // Only once it shows whole, room to spare, so that taking the focus scrolls nothing.
    if (!usable(control) || flickableHiding(*control, KeyboardFocusRing::scrollMargin))
        return;
    const bool ringed = ringed_;
    release();
    if (ringed)
        KeyboardFocusRing::noteKeyboardMove(*window_);
    control->forceActiveFocus(ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void FocusInView::release()
{
    view_ = nullptr;
    control_ = nullptr;
    row_ = -1;
    place_ = 0;
    ringed_ = false;
}

} // namespace tarnova
