#include "ViewModeFocus.h"

#include "CaskListKeyboard.h"
#include "views/design/FocusRegion.h"

#include <QAccessible>
#include <QQuickWindow>

#include <algorithm>

namespace tarnova {

namespace {

bool usable(const QQuickItem& item)
{
    return item.isVisible() && item.isEnabled();
}

bool isControl(const QQuickItem& item)
{
    return item.activeFocusOnTab() && usable(item);
}

QString accessibleNameOf(QQuickItem& item)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The cask of the card or row that holds `item`; empty outside one.
QString caskTokenAround(const QQuickItem& item, const QQuickItem& view)
{
    for (const QQuickItem* at = &item; at && at != &view; at = at->parentItem()) {
        const QVariant token = at->property("caskToken");
        if (token.isValid())
            return token.toString();
    }
    return {};
}

// Whether `item` lies within the bounds of every list around it in `view`.
bool inSight(const QQuickItem& item, const QQuickItem& view)
{
    const QRectF area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    for (const QQuickItem* at = item.parentItem(); at && at != view.parentItem(); at = at->parentItem()) {
        if (at->clip() && !at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).intersects(area))
            return false;
    }
    return true;
}

// The shown cards or rows of `token` under `item`, in tree order.
void collectCaskItems(QQuickItem& item, const QString& token, QList<QQuickItem*>& found)
{
    for (QQuickItem* child : item.childItems()) {
        if (!usable(*child))
            continue;
        if (const QVariant each = child->property("caskToken"); each.isValid() && each.toString() == token) {
            found.append(child);
            continue;
        }
        collectCaskItems(*child, token, found);
    }
}

} // namespace

ViewModeFocus::ViewModeFocus(QObject* parent) : QObject(parent) {}

void ViewModeFocus::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    followWindow(view_ ? view_->window() : nullptr);
    if (view_)
        connect(view_, &QQuickItem::windowChanged, this, &ViewModeFocus::followWindow);
    Q_EMIT viewChanged();
}

void ViewModeFocus::setViewMode(const QString& viewMode)
{
    if (viewMode_ == viewMode)
        return;
    const bool first = viewMode_.isEmpty();
    viewMode_ = viewMode;
    Q_EMIT viewModeChanged();
    if (!first)
        relayout();
}

void ViewModeFocus::setColumns(int columns)
{
    if (columns_ == columns)
        return;
    const bool first = columns_ == 0;
    columns_ = columns;
    Q_EMIT columnsChanged();
    if (!first)
        relayout();
}

void ViewModeFocus::setListKeyboard(CaskListKeyboard* listKeyboard)
{
    if (listKeyboard_ == listKeyboard)
        return;
    listKeyboard_ = listKeyboard;
    Q_EMIT listKeyboardChanged();
}

void ViewModeFocus::relayout()
{
    if (scheduled_ || token_.isEmpty() || !window_)
        return;
    // The cask was scrolled out of view: the list keeps its place, and Tab goes on from it.
    if (listKeyboard_ && listKeyboard_->holdsParkedFocus())
        return;
    // Taken now: what takes the focus meanwhile, as the old cards go, is no choice of the user's.
    wantedToken_ = token_;
    wantedName_ = name_;
    // Once the old cards are gone and the lists have made and laid out the
    // new ones, as the next frame is prepared.
    scheduled_ = true;
    connect(window_, &QQuickWindow::afterAnimating, this, &ViewModeFocus::restore, Qt::SingleShotConnection);
    window_->update();
}

QQuickItem* ViewModeFocus::replacement(QQuickItem& view, const QString& token, const QString& name)
{
    QList<QQuickItem*> casks;
    if (!token.isEmpty())
        collectCaskItems(view, token, casks);
    // A cask shown twice (the landing page's sections) is taken where it shows.
    std::stable_partition(casks.begin(), casks.end(), [&view](const QQuickItem* each) { return inSight(*each, view); });
    QQuickItem* first = nullptr;
    for (QQuickItem* cask : std::as_const(casks)) {
        const QList<QQuickItem*> controls = shownStopsIn(*cask);
        for (QQuickItem* control : std::as_const(controls)) {
            if (accessibleNameOf(*control) == name)
                return control;
        }
        if (!first && !controls.isEmpty())
            first = controls.first();
    }
    if (first)
        return first;
    const QList<QQuickItem*> controls = shownStopsIn(view);
    for (QQuickItem* control : controls) {
        if (inSight(*control, view))
            return control;
    }
    return nullptr;
}

void ViewModeFocus::followWindow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_)
        connect(window_, &QQuickWindow::activeFocusItemChanged, this, &ViewModeFocus::focusChanged);
}

void ViewModeFocus::focusChanged()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!focused || !view_ || !isControl(*focused))
        return;
    if (!view_->isAncestorOf(focused)) {
        // The focus went elsewhere on purpose: a later switch leaves it there.
        token_.clear();
        return;
    }
    token_ = caskTokenAround(*focused, *view_);
    name_ = accessibleNameOf(*focused);
}

void ViewModeFocus::restore()
{
    scheduled_ = false;
    if (!view_ || !window_ || !view_->isVisible())
        return;
    const QQuickItem* focused = window_->activeFocusItem();
    const bool inView = focused && (focused == view_ || view_->isAncestorOf(focused));
    // The focus went elsewhere meanwhile, on purpose.
    if (focused && !inView && focused != window_->contentItem())
        return;
    // The control that had it lived through the change.
    if (inView && isControl(*focused) && caskTokenAround(*focused, *view_) == wantedToken_
        && accessibleNameOf(*const_cast<QQuickItem*>(focused)) == wantedName_)
        return;
    QList<QQuickItem*> casks;
    if (!wantedToken_.isEmpty())
        collectCaskItems(*view_, wantedToken_, casks);
    // The cask's card or row is not made where the list shows now: it is made and scrolled to.
    if (casks.isEmpty() && listKeyboard_)
        listKeyboard_->showCask(wantedToken_);
    if (QQuickItem* target = replacement(*view_, wantedToken_, wantedName_))
        target->forceActiveFocus(Qt::OtherFocusReason);
}

} // namespace tarnova
