#include "CaskListKeyboard.h"

#include "views/design/FocusInView.h"
#include "views/design/FocusKeeper.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace tarnova {

namespace {

// The list view's own positioning modes.
constexpr int positionAtEnd = 2;

qreal number(const QQuickItem& item, const char* name)
{
    return item.property(name).toReal();
}

int entryIndexOf(const QQuickItem& cask)
{
    bool ok = false;
    const int index = cask.property("entryIndex").toInt(&ok);
    return ok ? index : -1;
}

bool isCask(const QQuickItem& item)
{
    return item.property("caskToken").isValid() && item.property("entryIndex").isValid();
}

// The shown cards or rows under `item`, in the order of the item tree.
void collectCasks(QQuickItem& item, QList<QQuickItem*>& casks)
{
    for (QQuickItem* child : item.childItems()) {
        if (!child->isVisible())
            continue;
        if (isCask(*child))
            casks.append(child);
        else
            collectCasks(*child, casks);
    }
}

QQuickItem* contentItemOf(const QQuickItem& list)
{
    return list.property("contentItem").value<QQuickItem*>();
}

void positionViewAtIndex(QQuickItem& list, int index, int mode)
{
    QMetaObject::invokeMethod(&list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, mode));
}

// Scrolls `list` by `distance`, within the range its content may take.
void scrollBy(QQuickItem& list, qreal distance)
{
    const qreal originY = number(list, "originY");
    const qreal top = originY - number(list, "topMargin");
    const qreal bottom = originY + number(list, "contentHeight") + number(list, "bottomMargin") - list.height();
    const qreal y = std::clamp(number(list, "contentY") + distance, top, std::max(top, bottom));
    list.setProperty("contentY", y);
}

// Where a control lies in its cask, and what kind it is, to find its like in another cask.
struct ControlPlace {
    QString kind;
    QPointF offset;
};

ControlPlace placeIn(const QQuickItem& cask, const QQuickItem& control)
{
    return {control.objectName(), control.mapToItem(&cask, QPointF(control.width() / 2, control.height() / 2))};
}

// The control of `cask` of the kind `place` names, else of any kind, that
// lies nearest where `place` lies.
QQuickItem* controlAt(QQuickItem& cask, const ControlPlace& place)
{
    const QList<QQuickItem*> stops = shownStopsIn(cask);
    QQuickItem* nearest = nullptr;
    bool nearestAlike = false;
    qreal nearestDistance = 0;
    for (QQuickItem* stop : stops) {
        const bool alike = !place.kind.isEmpty() && stop->objectName() == place.kind;
        const QPointF at = placeIn(cask, *stop).offset - place.offset;
        const qreal distance = at.x() * at.x() + at.y() * at.y();
        if (!nearest || (alike && !nearestAlike) || (alike == nearestAlike && distance < nearestDistance)) {
            nearest = stop;
            nearestAlike = alike;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace

CaskListKeyboard::CaskListKeyboard(QObject* parent) : QObject(parent) {}

void CaskListKeyboard::setList(QQuickItem* list)
{
    if (regionItem() == list)
        return;
    if (regionItem())
        disconnect(regionItem(), nullptr, this, nullptr);
    setRegionItem(list);
    followWindow(list ? list->window() : nullptr);
    if (list)
        connect(list, &QQuickItem::windowChanged, this, &CaskListKeyboard::followWindow);
    Q_EMIT listChanged();
}

void CaskListKeyboard::setCasks(CaskListModel* casks)
{
    if (casks_ == casks)
        return;
    casks_ = casks;
    Q_EMIT casksChanged();
}

void CaskListKeyboard::setCanRevealMore(bool canRevealMore)
{
    if (canRevealMore_ == canRevealMore)
        return;
    canRevealMore_ = canRevealMore;
    Q_EMIT canRevealMoreChanged();
}

void CaskListKeyboard::setEmptyPage(QQuickItem* emptyPage)
{
    if (emptyPage_ == emptyPage)
        return;
    emptyPage_ = emptyPage;
    Q_EMIT emptyPageChanged();
}

bool CaskListKeyboard::showCask(const QString& token)
{
    if (!casks_ || !list() || !list()->isVisible())
        return false;
    const QList<Cask>& all = casks_->casks();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&token](const Cask& cask) { return cask.token == token; });
    return found != all.cend() && caskItem(int(found - all.cbegin()));
}

bool CaskListKeyboard::holdsParkedFocus() const
{
    return list() && FocusInView::holdsKeys(*list());
}

QQuickItem* CaskListKeyboard::step(QQuickItem& from, bool forward)
{
    if (&from == list())
        return entry(from, forward);
    QQuickItem* cask = caskAround(from);
    if (!cask)
        return nullptr;
    // Inside a card or row, its own order.
    const QList<QQuickItem*> controls = shownStopsIn(*cask);
    if (const qsizetype at = controls.indexOf(&from); at >= 0) {
        const qsizetype next = forward ? at + 1 : at - 1;
        if (next >= 0 && next < controls.size())
            return controls.at(next);
    } else if (QQuickItem* next = from.nextItemInFocusChain(forward); next && cask->isAncestorOf(next)) {
        return next;
    }
    // Then the next cask with a control, in reading order.
    for (int index = entryIndexOf(*cask) + (forward ? 1 : -1); index >= 0; index += forward ? 1 : -1) {
        revealFor(index);
        if (index >= caskCount())
            return nullptr;
        QQuickItem* next = caskItem(index);
        if (!next)
            return nullptr;
        if (const QList<QQuickItem*> stops = shownStopsIn(*next); !stops.isEmpty())
            return forward ? stops.first() : stops.last();
    }
    return nullptr;
}

QQuickItem* CaskListKeyboard::entry(QQuickItem&, bool forward)
{
    QQuickItem* view = list();
    QQuickItem* content = view ? contentItemOf(*view) : nullptr;
    if (!content || !view->isVisible())
        return nullptr;
    // The first (or last) cask that shows in the list's viewport.
    QList<QQuickItem*> casks;
    collectCasks(*content, casks);
    const QRectF viewport(0, 0, view->width(), view->height());
    QQuickItem* chosen = nullptr;
    QList<QQuickItem*> chosenStops;
    for (QQuickItem* cask : std::as_const(casks)) {
        const int index = entryIndexOf(*cask);
        if (index < 0 || !cask->mapRectToItem(view, QRectF(0, 0, cask->width(), cask->height())).intersects(viewport))
            continue;
        if (chosen && (forward ? index > entryIndexOf(*chosen) : index < entryIndexOf(*chosen)))
            continue;
        QList<QQuickItem*> stops = shownStopsIn(*cask);
        if (stops.isEmpty())
            continue;
        chosen = cask;
        chosenStops = std::move(stops);
    }
    if (!chosen)
        return nullptr;
    return forward ? chosenStops.first() : chosenStops.last();
}

QQuickItem* CaskListKeyboard::page(QQuickItem& focused, int key)
{
    QQuickItem* view = list();
    QQuickItem* cask = caskAround(focused);
    QQuickItem* row = cask ? rowAround(*cask) : nullptr;
    const int index = cask ? entryIndexOf(*cask) : -1;
    if (!row || index < 0 || caskCount() == 0)
        return nullptr;
    const int perRow = columns();
    switch (key) {
    case Qt::Key_Home:
        // The top of the list, above its first row.
        scrollBy(*view, -number(*view, "contentHeight") - view->height());
        return controlOf(0, 0);
    case Qt::Key_End: {
        // The page's last cask, however much of the page is still to be revealed.
        if (canRevealMore_)
            Q_EMIT revealAll();
        const int last = caskCount() - 1;
        positionViewAtIndex(*view, last / perRow, positionAtEnd);
        return controlOf(last, 0);
    }
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // Taken before the list moves: the focused control's row may be taken back for reuse.
        const ControlPlace place = placeIn(*cask, focused);
        // A screenful of rows, the list scrolled as far, so that the focus
        // lands where it was on the screen.
        const qreal pitch = row->height() + number(*view, "spacing");
        const int rows = pitch > 0 ? std::max(1, int(std::floor(view->height() / pitch))) : 1;
        const int column = index % perRow;
        const int targetRow = std::max(0, index / perRow + (key == Qt::Key_PageDown ? rows : -rows));
        int target = targetRow * perRow + column;
        revealFor(target);
        // Past the end: the last row that has a cask in this column.
        if (target >= caskCount())
            target = (caskCount() - 1 - column) / perRow * perRow + column;
        scrollBy(*view, (target / perRow - index / perRow) * pitch);
        QQuickItem* landed = caskItem(target);
        return landed ? controlAt(*landed, place) : nullptr;
    }
    default:
        return nullptr;
    }
}

QQuickItem* CaskListKeyboard::replacement(QQuickItem& departing)
{
    if (!list() || !list()->isVisible() || focusedCask_ < 0)
        return nullptr;
    if (scrolledAway(departing)) {
        parkFocus(departing);
        return list();
    }
    if (caskCount() == 0) {
        if (!emptyPage_ || !emptyPage_->isVisible())
            return nullptr;
        holdAsStop(*emptyPage_);
        return emptyPage_;
    }
    // The cask now in the gone one's place, else the last one, the one before it.
    return controlOf(std::min(focusedCask_, caskCount() - 1), focusedPlace_);
}

void CaskListKeyboard::followWindow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (!window_)
        return;
    connect(window_, &QQuickWindow::activeFocusItemChanged, this, &CaskListKeyboard::focusChanged);
}

void CaskListKeyboard::focusChanged()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!focused || !focused->activeFocusOnTab() || !list())
        return;
    // A sheet opened from a cask gives the focus back to it as it closes.
    if (inOtherPopup(*focused, *list()))
        return;
    disconnect(focusedHidden_);
    focusedControl_ = nullptr;
    if (!list()->isAncestorOf(focused)) {
        focusedCask_ = -1;
        focusedToken_.clear();
        return;
    }
    if (QQuickItem* cask = caskAround(*focused); cask && entryIndexOf(*cask) >= 0) {
        focusedCask_ = entryIndexOf(*cask);
        focusedPlace_ = std::max(0, int(shownStopsIn(*cask).indexOf(focused)));
        focusedToken_ = cask->property("caskToken").toString();
        focusedControl_ = focused;
        focusedHidden_ = connect(focused, &QQuickItem::visibleChanged, this, &CaskListKeyboard::focusedControlHidden);
    }
}

void CaskListKeyboard::focusedControlHidden()
{
    // At once, before the list gives the row to another cask as it goes on scrolling.
    QQuickItem* control = focusedControl_;
    if (!control || control->isVisible() || !window_ || window_->activeFocusItem() != control || !list()
        || !list()->isVisible())
        return;
    if (scrolledAway(*control))
        parkFocus(*control);
}

bool CaskListKeyboard::scrolledAway(const QQuickItem& control) const
{
    // Its row was taken back as the list scrolled, its cask still in the list.
    const QQuickItem* row = rowAround(control);
    return row && !row->isVisible() && rememberedCask() >= 0;
}

void CaskListKeyboard::parkFocus(QQuickItem& departing)
{
    if (!holdsParkedFocus())
        FocusInView::hold(*list(), departing);
}

QQuickItem* CaskListKeyboard::keptControl(QQuickItem*, bool make)
{
    // The row the view remembers may show another cask by now: the cask is told by its token.
    const int index = rememberedCask();
    if (index < 0)
        return nullptr;
    if (make)
        return controlOf(index, focusedPlace_);
    QQuickItem* cask = madeCaskItem(index);
    const QList<QQuickItem*> stops = cask ? shownStopsIn(*cask) : QList<QQuickItem*>();
    return stops.isEmpty() ? nullptr : stops.at(std::clamp(focusedPlace_, 0, int(stops.size()) - 1));
}

int CaskListKeyboard::rememberedCask() const
{
    if (focusedToken_.isEmpty() || !casks_)
        return -1;
    const QList<Cask>& all = casks_->casks();
    if (focusedCask_ >= 0 && focusedCask_ < all.size() && all.at(focusedCask_).token == focusedToken_)
        return focusedCask_;
    const auto found = std::find_if(all.cbegin(), all.cend(), [this](const Cask& cask) { return cask.token == focusedToken_; });
    return found != all.cend() ? int(found - all.cbegin()) : -1;
}

int CaskListKeyboard::caskCount() const
{
    return casks_ ? casks_->caskCount() : 0;
}

int CaskListKeyboard::columns() const
{
    return casks_ ? std::max(1, casks_->columns()) : 1;
}

QQuickItem* CaskListKeyboard::madeCaskItem(int index) const
{
    return caskIn(index, false);
}

QQuickItem* CaskListKeyboard::caskIn(int index, bool make) const
{
    QQuickItem* view = list();
    if (!view || index < 0 || index >= caskCount())
        return nullptr;
    // Not made yet, or taken back for reuse: with `make` the list makes it where it shows.
    QQuickItem* row = listRowAt(*view, index / columns(), make);
    if (!row)
        return nullptr;
    QList<QQuickItem*> casks;
    collectCasks(*row, casks);
    const auto found = std::find_if(casks.cbegin(), casks.cend(), [index](const QQuickItem* cask) { return entryIndexOf(*cask) == index; });
    return found != casks.cend() ? *found : nullptr;
}

QQuickItem* CaskListKeyboard::caskItem(int index)
{
    return caskIn(index, true);
}

QQuickItem* CaskListKeyboard::caskAround(const QQuickItem& item) const
{
    for (QQuickItem* at = const_cast<QQuickItem*>(&item); at && at != list(); at = at->parentItem()) {
        if (isCask(*at))
            return at;
    }
    return nullptr;
}

QQuickItem* CaskListKeyboard::rowAround(const QQuickItem& item) const
{
    const QQuickItem* content = list() ? contentItemOf(*list()) : nullptr;
    for (QQuickItem* at = const_cast<QQuickItem*>(&item); at; at = at->parentItem()) {
        if (at->parentItem() == content)
            return at;
    }
    return nullptr;
}

void CaskListKeyboard::revealFor(int index)
{
    if (index >= caskCount() && canRevealMore_)
        Q_EMIT revealMore();
}

QQuickItem* CaskListKeyboard::controlOf(int index, int place)
{
    QQuickItem* cask = caskItem(index);
    if (!cask)
        return nullptr;
    const QList<QQuickItem*> stops = shownStopsIn(*cask);
    if (stops.isEmpty())
        return nullptr;
    return stops.at(std::clamp(place, 0, int(stops.size()) - 1));
}

} // namespace tarnova
