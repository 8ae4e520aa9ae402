#include "ViewModeFocus.h"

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

void collectControls(QQuickItem& item, QList<QQuickItem*>& controls)
{
    for (QQuickItem* child : item.childItems()) {
        if (!usable(*child) || child->inherits("QQuickPopupItem"))
            continue;
        if (child->activeFocusOnTab())
            controls.append(child);
        collectControls(*child, controls);
    }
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
    if (first || scheduled_ || token_.isEmpty())
        return;
    if (!window_)
        return;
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
        QList<QQuickItem*> controls;
        collectControls(*cask, controls);
        for (QQuickItem* control : std::as_const(controls)) {
            if (accessibleNameOf(*control) == name)
                return control;
        }
        if (!first && !controls.isEmpty())
            first = controls.first();
    }
    if (first)
        return first;
    QList<QQuickItem*> controls;
    collectControls(view, controls);
    for (QQuickItem* control : std::as_const(controls)) {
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
    // The control that had the focus lived through the switch, or the focus found another meanwhile.
    const QQuickItem* focused = window_->activeFocusItem();
    if (focused && isControl(*focused))
        return;
    if (focused && focused != window_->contentItem() && !view_->isAncestorOf(focused) && focused != view_)
        return;
    if (QQuickItem* target = replacement(*view_, token_, name_))
        target->forceActiveFocus(Qt::OtherFocusReason);
}

} // namespace tarnova
