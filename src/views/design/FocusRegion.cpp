/*
 * Steers Tab, Backtab and the paging keys in windows that hold regions. A key press first meets a
 * filter on the window, which finds the region around the focused item in a shared map, asks it
 * for a target and focuses that; with no target, the key goes on to Qt's usual handling. Giving a
 * region its item enters it in the map and puts the filter on the item's window, at once or when
 * the item gets one. List regions work on the view's properties and methods by name, and scroll it
 * where a row must first be made.
 */
#include "FocusRegion.h"

#include "KeyboardFocusRing.h"

#include <QHash>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace tarnova {

namespace {

// The regions by their item, so that the region around an item is found up its ancestors.
QHash<const QQuickItem*, FocusRegion*>& regionsByItem()
{
    // Keeps neither items nor regions alive. An entry goes when its region is given another item
    // or destroyed, or when the item is destroyed.
    static QHash<const QQuickItem*, FocusRegion*> all;
    return all;
}

// Climbs the visual parents and matches the class by name, as Qt Quick keeps the popup item's type
// private.
bool inPopup(const QQuickItem& item)
{
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// Read by name, as the flickable's C++ type is private too; a property the item lacks reads as 0.
qreal number(const QQuickItem& item, const char* name)
{
    return item.property(name).toReal();
}

bool isPagingKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

// The first stop outside `region` that Tab reaches from `from`, inside it;
// null when the chain comes round without leaving it.
QQuickItem* firstStopOutside(QQuickItem& from, const QQuickItem& region, bool forward)
{
    QQuickItem* at = &from;
    // Bounded: a chain that never leaves the region comes back to `from`.
    for (int step = 0; step < 100'000; ++step) {
        at = at->nextItemInFocusChain(forward);
        if (!at || at == &from)
            return nullptr;
        // The region's own item is tested apart, as an item is not its own ancestor.
        if (&region != at && !region.isAncestorOf(at))
            return at;
    }
    return nullptr;
}

void collectStops(QQuickItem& item, QList<QQuickItem*>& stops)
{
    for (QQuickItem* child : item.childItems()) {
        // A child left out here takes everything under it along.
        if (!child->isVisible() || !child->isEnabled() || child->inherits("QQuickPopupItem"))
            continue;
        // A parent goes in ahead of its children, so Tab meets a control before the ones nested in
        // it.
        if (child->activeFocusOnTab())
            stops.append(child);
        collectStops(*child, stops);
    }
}

} // namespace

// `item` itself is left out, even where it is a stop.
QList<QQuickItem*> shownStopsIn(QQuickItem& item)
{
    QList<QQuickItem*> stops;
    collectStops(item, stops);
    return stops;
}

// One per window with regions: routes Tab, Backtab and the paging keys
// through the region that holds the focus, or that Tab would enter.
class FocusRegionKeys : public QObject {
public:
    static void follow(QQuickWindow& window)
    {
        static QHash<const QQuickWindow*, FocusRegionKeys*> windows;
        if (windows.contains(&window))
            return;
        // The filter is the window's child and goes with it; its entry then goes too, so that a
        // later window at the same address gets a filter of its own.
        auto* keys = new FocusRegionKeys(window);
        windows.insert(&window, keys);
        QObject::connect(keys, &QObject::destroyed, [&window] { windows.remove(&window); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_ || event->type() != QEvent::KeyPress)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        QQuickItem* focused = window_.activeFocusItem();
        // Popups keep their own key handling, even when a region lies around them.
        if (!focused || inPopup(*focused))
            return false;
        QQuickItem* target = nullptr;
        Qt::FocusReason reason = Qt::TabFocusReason;
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            return false;
        } else if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
            // Shift+Tab may come as Backtab or as Tab with Shift held; both go backward.
            const bool forward = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
            reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
            // Paging keys must come without modifiers, so Shift+End, say, stays with the focused
            // control.
            target = tabTarget(*focused, forward);
        } else if (isPagingKey(key.key()) && key.modifiers() == Qt::NoModifier) {
            if (FocusRegion* region = FocusRegion::around(*focused))
                target = region->page(*focused, key.key());
        }
        if (!target)
            return false;
        KeyboardFocusRing::noteKeyboardMove(window_);
        target->forceActiveFocus(reason);
        return true;
    }

private:
    explicit FocusRegionKeys(QQuickWindow& window) : QObject(&window), window_(window)
    {
        // A filter on the window sees the key before the window hands it to the focused item.
        window.installEventFilter(this);
    }

    // From inside a region, its own step comes first, then the first stop beyond it, which another
    // region there may swap for its own entry. From outside, this acts only when Qt's next stop
    // lies in a region; null leaves the move to Qt.
    static QQuickItem* tabTarget(QQuickItem& focused, bool forward)
    {
        if (FocusRegion* region = FocusRegion::around(focused)) {
            if (QQuickItem* inside = region->step(focused, forward))
                return inside;
            QQuickItem* outside = firstStopOutside(focused, *region->regionItem(), forward);
            if (FocusRegion* next = outside ? FocusRegion::around(*outside) : nullptr)
                return next->entry(*outside, forward);
            return outside;
        }
        // Only a stop, or the window itself, hands Tab on; other items may take it as input.
        if (!focused.activeFocusOnTab() && focused.window() && &focused != focused.window()->contentItem())
            return nullptr;
        QQuickItem* next = focused.nextItemInFocusChain(forward);
        FocusRegion* region = next ? FocusRegion::around(*next) : nullptr;
        return region ? region->entry(*next, forward) : nullptr;
    }

    QQuickWindow& window_;
};

FocusRegion::~FocusRegion()
{
    // Drops the map entry and the connections, so that neither keeps pointing to this region.
    setRegionItem(nullptr);
}

void FocusRegion::setRegionItem(QQuickItem* item)
{
    auto& all = regionsByItem();
    // Another region may have been set on the same item since and taken over the entry, which must
    // then stay.
    if (item_ && all.value(item_) == this)
        all.remove(item_);
    // The lambdas have no receiver object that would end them, so the old connections are cut by
    // hand.
    QObject::disconnect(destroyed_);
    QObject::disconnect(windowChanged_);
    item_ = item;
    if (!item)
        return;
    all.insert(item, this);
    // The entry goes with the item, before another item can take its address.
    destroyed_ = QObject::connect(item, &QObject::destroyed, [this, item] {
        if (regionsByItem().value(item) == this)
            regionsByItem().remove(item);
    });
    // An item may get its window only later, or move to another one, which then needs the filter
    // too.
    windowChanged_ = QObject::connect(item, &QQuickItem::windowChanged, [](QQuickWindow* window) {
        if (window)
            FocusRegionKeys::follow(*window);
    });
    if (QQuickWindow* window = item->window())
        FocusRegionKeys::follow(*window);
}

// The climb starts at the item itself and stops at the first match, so the inner of two nested
// regions wins.
FocusRegion* FocusRegion::around(const QQuickItem& item)
{
    const auto& all = regionsByItem();
    if (all.isEmpty())
        return nullptr;
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (FocusRegion* region = all.value(at))
            return region;
    }
    return nullptr;
}

QQuickItem* listRowAt(QQuickItem& list, int index, bool make)
{
    if (index < 0 || index >= list.property("count").toInt())
        return nullptr;
    QQuickItem* made = nullptr;
    // The view gives null for a row it has not made; only with `make` is it then scrolled and
    // asked again.
    QMetaObject::invokeMethod(&list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, made), Q_ARG(int, index));
    if (made && made->isVisible())
        return made;
    if (!make)
        return nullptr;
    // The list view's own mode that scrolls no further than it must.
    constexpr int positionToContain = 4;
    QMetaObject::invokeMethod(&list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, positionToContain));
    QMetaObject::invokeMethod(&list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, made), Q_ARG(int, index));
    return made && made->isVisible() ? made : nullptr;
}

// Climbs to the direct child of the content item that holds `item`, whose position is in the
// coordinates indexAt takes, and asks at its centre: a row at y 120 and 40 high is looked up at y
// 140. The header and footer are no rows and give -1.
int listRowIndexOf(const QQuickItem& list, const QQuickItem& item)
{
    const QQuickItem* content = list.property("contentItem").value<QQuickItem*>();
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (at->parentItem() != content)
            continue;
        int index = -1;
        QMetaObject::invokeMethod(const_cast<QQuickItem*>(&list), "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, at->x() + at->width() / 2), Q_ARG(qreal, at->y() + at->height() / 2));
        return index;
    }
    return -1;
}

QQuickItem* pageThroughFlickable(QQuickItem& flickable, QQuickItem& focused, int key)
{
    if (!isPagingKey(key))
        return nullptr;
    const QRectF viewport(0, 0, flickable.width(), flickable.height());
    // Measured before the scroll, which moves the focused stop or may have the view take its row
    // back.
    const QRectF was = focused.mapRectToItem(&flickable, QRectF(0, 0, focused.width(), focused.height()));
    // Worked out anew on each call, as a list view may shift its origin while it makes rows. With
    // origin 0, margins of 10, content of 1000 and a height of 400, top is -10 and end is 610;
    // content shorter than the view makes both the same.
    const auto top = [&flickable] { return number(flickable, "originY") - number(flickable, "topMargin"); };
    const auto end = [&flickable, &top] {
        return std::max(top(), number(flickable, "originY") + number(flickable, "contentHeight")
                                   + number(flickable, "bottomMargin") - flickable.height());
    };
    const qreal y = number(flickable, "contentY");
    // A screen less a strip of what showed, so that the eye keeps its place.
    const qreal screen = std::max(1.0, flickable.height() - 48);
    qreal wanted = y;
    // A list view makes the rows that come into view as it moves, and knows
    // where its content begins and ends only once it has made the rows there.
    const QMetaObject& type = *flickable.metaObject();
    // A plain flickable lacks these methods, and setting contentY below is enough for it.
    if (key == Qt::Key_End && type.indexOfMethod("positionViewAtEnd()") >= 0)
        QMetaObject::invokeMethod(&flickable, "positionViewAtEnd");
    else if (key == Qt::Key_Home && type.indexOfMethod("positionViewAtBeginning()") >= 0)
        QMetaObject::invokeMethod(&flickable, "positionViewAtBeginning");
    switch (key) {
    case Qt::Key_Home: wanted = top(); break;
    case Qt::Key_End: wanted = end(); break;
    // At a height of 400 a screen is 352, so from 100 the view goes to 452, and from 300 to the
    // end at 610 rather than to 652.
    case Qt::Key_PageDown: wanted = std::min(end(), y + screen); break;
    default: wanted = std::max(top(), y - screen); break;
    }
    flickable.setProperty("contentY", wanted);
    QQuickItem* content = flickable.property("contentItem").value<QQuickItem*>();
    if (!content)
        return nullptr;
    QList<QQuickItem*> shown;
    for (QQuickItem* stop : shownStopsIn(*content)) {
        // A list view also keeps rows made beyond its edges, so stops out of view are dropped; one
        // that shows in part counts.
        if (stop->mapRectToItem(&flickable, QRectF(0, 0, stop->width(), stop->height())).intersects(viewport))
            shown.append(stop);
    }
    // The view has scrolled all the same, and the focus stays where it was.
    if (shown.isEmpty())
        return nullptr;
    if (key == Qt::Key_Home)
        return shown.first();
    if (key == Qt::Key_End)
        return shown.last();
    // Where the focused stop showed, or at the far edge once the flickable can move no further.
    const bool moved = !qFuzzyCompare(wanted, y);
    const QPointF aim = moved ? was.topLeft() : QPointF(was.left(), key == Qt::Key_PageDown ? flickable.height() : 0);
    const auto distance = [&flickable, aim](const QQuickItem* stop) {
        const QRectF at = stop->mapRectToItem(&flickable, QRectF(0, 0, stop->width(), stop->height()));
        // Height counts four times as much as the side: a stop 10 lower scores 40 and beats one
        // level with the aim but 50 aside.
        return std::abs(at.top() - aim.y()) * 4 + std::abs(at.left() - aim.x());
    };
    return *std::min_element(shown.cbegin(), shown.cend(),
                             [&distance](const QQuickItem* a, const QQuickItem* b) { return distance(a) < distance(b); });
}

void ListViewFocusOrder::setList(QQuickItem* list)
{
    if (regionItem() == list)
        return;
    setRegionItem(list);
    Q_EMIT listChanged();
}

// Finds the part that holds `from`, tries the next stop within it, then walks on part by part. The
// walk counts places and not items, as scrolling may take the rows left behind back for reuse.
QQuickItem* ListViewFocusOrder::step(QQuickItem& from, bool forward)
{
    if (!regionItem())
        return nullptr;
    QQuickItem& list = *regionItem();
    const int count = list.property("count").toInt();
    // The header before the rows and the footer after them, each one part.
    const auto shownPart = [&list](const char* name) {
        QQuickItem* part = list.property(name).value<QQuickItem*>();
        return part && part->isVisible() ? part : nullptr;
    };
    QQuickItem* header = shownPart("headerItem");
    QQuickItem* footer = shownPart("footerItem");
    const int index = listRowIndexOf(list, from);
    QQuickItem* current = listRowAt(list, index, false);
    // The parts in the order they show: -1 the header, 0 to count - 1 the rows, count the footer.
    int place = index;
    if (!current && header && header->isAncestorOf(&from)) {
        current = header;
        place = -1;
    } else if (!current && footer && footer->isAncestorOf(&from)) {
        current = footer;
        place = count;
    }
    // `from` lies in no part, so the caller looks for a stop outside the list.
    if (!current)
        return nullptr;
    const QList<QQuickItem*> inside = shownStopsIn(*current);
    if (const qsizetype at = inside.indexOf(&from); at >= 0) {
        const qsizetype next = forward ? at + 1 : at - 1;
        if (next >= 0 && next < inside.size())
            return inside.at(next);
    }
    // The next part with a stop, in the order the parts show.
    for (int next = place + (forward ? 1 : -1); next >= -1 && next <= count; next += forward ? 1 : -1) {
        QQuickItem* made = next < 0 ? header : next == count ? footer : listRowAt(list, next, true);
        if (const QList<QQuickItem*> stops = made ? shownStopsIn(*made) : QList<QQuickItem*>(); !stops.isEmpty())
            return forward ? stops.first() : stops.last();
    }
    return nullptr;
}

QQuickItem* ListViewFocusOrder::page(QQuickItem& focused, int key)
{
    return regionItem() ? pageThroughFlickable(*regionItem(), focused, key) : nullptr;
}

QQuickItem* ListViewFocusOrder::entry(QQuickItem& candidate, bool forward)
{
    QQuickItem* list = regionItem();
    QQuickItem* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return &candidate;
    // The first (or last) stop that shows in the list's view.
    const QRectF viewport(0, 0, list->width(), list->height());
    QQuickItem* chosen = nullptr;
    qreal chosenAt = 0;
    for (QQuickItem* stop : shownStopsIn(*content)) {
        const QRectF at = stop->mapRectToItem(list, QRectF(0, 0, stop->width(), stop->height()));
        // Only stops wholly in view count here, unlike for the paging keys.
        if (!viewport.contains(at))
            continue;
        // The top decides and the left settles ties: top 40, left 300 gives 4000300, ahead of top
        // 80, left 10 with 8000010.
        const qreal place = at.top() * 100000 + at.left();
        if (!chosen || (forward ? place < chosenAt : place > chosenAt)) {
            chosen = stop;
            chosenAt = place;
        }
    }
    // With no stop wholly in view, Qt's own choice stands.
    return chosen ? chosen : &candidate;
}

} // namespace tarnova
