#include "FocusKeeper.h"

#include <QQuickWindow>

#include <algorithm>
#include <memory>

namespace tarnova {

namespace {

// The keepers that exist: one per group on screen.
QList<FocusKeeper*>& keepers()
{
    static QList<FocusKeeper*> all;
    return all;
}

const QQuickItem* popupAround(const QQuickItem& item)
{
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem"))
            return at;
    }
    return nullptr;
}

bool holds(const QQuickItem& group, const QQuickItem& item)
{
    return &group == &item || group.isAncestorOf(&item);
}

void collectControls(QQuickItem& item, QList<QQuickItem*>& controls)
{
    for (QQuickItem* child : item.childItems()) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab())
            controls.append(child);
        collectControls(*child, controls);
    }
}

} // namespace

bool inOtherPopup(const QQuickItem& item, const QQuickItem& other)
{
    const QQuickItem* popup = popupAround(item);
    return popup && !holds(*popup, other);
}

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent)
{
    keepers().append(this);
}

FocusKeeper::~FocusKeeper()
{
    keepers().removeOne(this);
}

void FocusKeeper::setGroup(QQuickItem* group)
{
    if (group_ == group)
        return;
    if (group_)
        disconnect(group_, nullptr, this, nullptr);
    group_ = group;
    focused_ = nullptr;
    focusedIndex_ = 0;
    followWindow(group_ ? group_->window() : nullptr);
    if (group_)
        connect(group_, &QQuickItem::windowChanged, this, &FocusKeeper::followWindow);
    Q_EMIT groupChanged();
}

void FocusKeeper::setHolder(QQuickItem* holder)
{
    if (holder_ == holder)
        return;
    holder_ = holder;
    Q_EMIT holderChanged();
}

QList<QQuickItem*> FocusKeeper::controls() const
{
    QList<QQuickItem*> found;
    if (group_)
        collectControls(*group_, found);
    return found;
}

void FocusKeeper::place()
{
    if (!group_ || !window_ || !group_->isVisible())
        return;
    // The focus found a control meanwhile (a sheet's answer, a click): it stays there.
    const QQuickItem* focused = window_->activeFocusItem();
    if (focused && focused->activeFocusOnTab() && focused->isVisible() && focused->isEnabled())
        return;
    take();
}

void FocusKeeper::take()
{
    if (!group_ || !window_ || !group_->isVisible())
        return;
    QQuickItem* target = nullptr;
    if (holder_ && holder_->isVisible() && holds(*group_, *holder_)) {
        target = holder_;
    } else if (const QList<QQuickItem*> shown = controls(); !shown.isEmpty()) {
        target = shown.at(std::clamp(focusedIndex_, 0, int(shown.size()) - 1));
    } else {
        target = group_;
    }
    hold(*target);
    target->forceActiveFocus(Qt::OtherFocusReason);
}

FocusKeeper* FocusKeeper::around(const QQuickItem& item)
{
    FocusKeeper* innermost = nullptr;
    for (FocusKeeper* keeper : std::as_const(keepers())) {
        if (keeper->group_ && holds(*keeper->group_, item)
            && (!innermost || innermost->group_->isAncestorOf(keeper->group_)))
            innermost = keeper;
    }
    return innermost;
}

void FocusKeeper::followWindow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_)
        connect(window_, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::focusChanged);
}

void FocusKeeper::focusChanged()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!group_)
        return;
    if (focused && focused->activeFocusOnTab()) {
        tracking_ = holds(*group_, *focused);
        if (tracking_) {
            if (focused_ != focused) {
                if (focused_)
                    disconnect(focused_, nullptr, this, nullptr);
                // A control may hide or be disabled and keep the focus all the same.
                connect(focused, &QQuickItem::visibleChanged, this, &FocusKeeper::focusedChanged);
                connect(focused, &QQuickItem::enabledChanged, this, &FocusKeeper::focusedChanged);
            }
            focused_ = focused;
            if (const int index = controls().indexOf(focused); index >= 0)
                focusedIndex_ = index;
        }
        return;
    }
    // The focus fell to a container, or out of the window: ours may be going.
    if (!tracking_)
        return;
    tracking_ = false;
    // A sheet that opened as the control went brings the focus back itself when it closes.
    if (scheduled_ || (focused && inOtherPopup(*focused, *group_)))
        return;
    scheduled_ = true;
    // Once the control is gone and what replaces it (the next step's
    // controls, a progress capsule) is made.
    QMetaObject::invokeMethod(this, &FocusKeeper::replaceLost, Qt::QueuedConnection);
}

void FocusKeeper::focusedChanged()
{
    const QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    if (!focused_ || focused != focused_ || (focused_->isVisible() && focused_->isEnabled()) || scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &FocusKeeper::replaceLost, Qt::QueuedConnection);
}

void FocusKeeper::replaceLost()
{
    scheduled_ = false;
    const QQuickItem* was = focused_;
    if (was && was->isVisible() && was->isEnabled() && was->window() == window_)
        return;
    // The keeper of a group inside this one knows better where the focus goes.
    for (const FocusKeeper* keeper : std::as_const(keepers())) {
        if (keeper != this && keeper->scheduled_ && keeper->group_ && group_ && group_->isAncestorOf(keeper->group_))
            return;
    }
    place();
}

void FocusKeeper::hold(QQuickItem& item)
{
    if (item.activeFocusOnTab())
        return;
    item.setActiveFocusOnTab(true);
    auto released = std::make_shared<QMetaObject::Connection>();
    QPointer<QQuickItem> held(&item);
    *released = connect(&item, &QQuickItem::activeFocusChanged, this, [held, released](bool active) {
        if (active || !held)
            return;
        held->setActiveFocusOnTab(false);
        QObject::disconnect(*released);
    });
}

} // namespace tarnova
