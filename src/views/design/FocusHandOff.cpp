#include "FocusHandOff.h"

#include "FocusKeeper.h"
#include "FocusRegion.h"

#include <QQuickWindow>

namespace tarnova {

namespace {

bool usable(const QQuickItem& item)
{
    return item.isVisible() && item.isEnabled();
}

// A popup's own item, or an item inside one.
bool inPopup(const QQuickItem& item)
{
    for (const QQuickItem* each = &item; each; each = each->parentItem()) {
        if (each->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// The controls under `item` that Tab stops at, in its order, and the place
// among them where `marker` (which may be hidden) stands. Qt's own chain
// loses its way when started from inside a hidden branch, so the tree is
// walked here as Tab walks it. Popups keep their stops to themselves.
void collectTabStops(QQuickItem& item, const QQuickItem& marker, QList<QQuickItem*>& stops, qsizetype& place)
{
    if (&item == &marker) {
        place = stops.size();
        return;
    }
    if (item.inherits("QQuickPopupItem") || (!usable(item) && !item.isAncestorOf(&marker)))
        return;
    if (usable(item) && item.activeFocusOnTab())
        stops.append(&item);
    for (QQuickItem* child : item.childItems())
        collectTabStops(*child, marker, stops, place);
}

} // namespace

QQuickItem* shownFocusNeighbour(QQuickItem& from)
{
    QQuickWindow* window = from.window();
    if (!window)
        return nullptr;
    // A list that orders its own stops knows where its rows' focus goes.
    if (FocusRegion* region = FocusRegion::around(from)) {
        if (QQuickItem* replacement = region->replacement(from))
            return replacement;
    }
    QList<QQuickItem*> stops;
    qsizetype place = -1;
    collectTabStops(*window->contentItem(), from, stops, place);
    if (stops.isEmpty())
        return nullptr;
    // Past the last stop Tab starts again at the first.
    return stops.at(place >= 0 && place < stops.size() ? place : 0);
}

FocusHandOff::FocusHandOff(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void FocusHandOff::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
}

void FocusHandOff::watch(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    follow(nullptr);
    if (!window_)
        return;
    connect(window_, &QQuickWindow::activeFocusItemChanged, this, &FocusHandOff::followFocus);
    followFocus();
}

void FocusHandOff::followFocus()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    // A control that is disabled drops the focus to what holds it; it is
    // handed on from the control all the same.
    if (followed_ && !usable(*followed_) && (!focused || focused->isAncestorOf(followed_)))
        checkFollowed();
    const bool wasInPopup = focusInPopup_;
    focusInPopup_ = focused && inPopup(*focused);
    if (wasInPopup && !focusInPopup_ && !isControl(focused))
        QMetaObject::invokeMethod(this, &FocusHandOff::returnFromPopup, Qt::QueuedConnection);
    follow(focused);
    // A scope that gives the focus back to its last holder may give it to
    // one that has gone meanwhile (as a popup closes): it goes on as well.
    checkFollowed();
    if (!focusInPopup_ && isControl(focused))
        lastControl_ = focused;
}

bool FocusHandOff::isControl(const QQuickItem* item) const
{
    return item && item->activeFocusOnTab() && !(window_ && item == window_->contentItem());
}

void FocusHandOff::returnFromPopup()
{
    if (!window_ || focusInPopup_ || isControl(window_->activeFocusItem()) || !lastControl_)
        return;
    QQuickItem* target = usable(*lastControl_) ? lastControl_.data() : shownFocusNeighbour(*lastControl_);
    if (target)
        target->forceActiveFocus(Qt::OtherFocusReason);
}

void FocusHandOff::follow(QQuickItem* item)
{
    if (item && (inPopup(*item) || (window_ && item == window_->contentItem())))
        item = nullptr;
    if (followed_ == item)
        return;
    if (followed_)
        disconnect(followed_, nullptr, this, nullptr);
    followed_ = item;
    if (!followed_)
        return;
    // Visibility changes with the items around it too.
    connect(followed_, &QQuickItem::visibleChanged, this, &FocusHandOff::checkFollowed);
    connect(followed_, &QQuickItem::enabledChanged, this, &FocusHandOff::checkFollowed);
}

void FocusHandOff::checkFollowed()
{
    if (!followed_ || usable(*followed_))
        return;
    const bool scheduled = departing_ != nullptr;
    departing_ = followed_;
    // Once the change that hid it has run its course: bindings may show it
    // again, or give the focus elsewhere on purpose.
    if (!scheduled)
        QMetaObject::invokeMethod(this, &FocusHandOff::handOff, Qt::QueuedConnection);
}

void FocusHandOff::handOff()
{
    QQuickItem* departing = departing_;
    departing_ = nullptr;
    if (!departing || !window_ || usable(*departing))
        return;
    QQuickItem* focused = window_->activeFocusItem();
    if (focused && focused != departing && !focused->isAncestorOf(departing))
        return;
    // A group that keeps its own focus (a cask's actions giving way to their
    // progress) knows better where it goes.
    if (FocusKeeper* keeper = FocusKeeper::around(*departing)) {
        keeper->place();
        if (window_->activeFocusItem() != focused)
            return;
    }
    if (QQuickItem* neighbour = shownFocusNeighbour(*departing))
        neighbour->forceActiveFocus(Qt::OtherFocusReason);
    else if (focused == departing)
        departing->setFocus(false);
}

} // namespace tarnova
