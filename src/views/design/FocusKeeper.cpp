#include "FocusKeeper.h"

#include "FocusRegion.h"

#include <QHash>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace tarnova {

namespace {

// The keepers by their group, so that the keepers around an item are found
// up its ancestors rather than by asking every keeper.
QHash<const QQuickItem*, FocusKeeper*>& keepersByGroup()
{
    static QHash<const QQuickItem*, FocusKeeper*> all;
    return all;
}

// The keepers waiting to replace a lost control: few at any time.
QSet<const FocusKeeper*>& scheduledKeepers()
{
    static QSet<const FocusKeeper*> all;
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

bool usable(const QQuickItem* item)
{
    return item && item->isVisible() && item->isEnabled();
}

// The keepers whose groups hold `item`, innermost first.
QList<FocusKeeper*> keepersAround(const QQuickItem& item)
{
    QList<FocusKeeper*> found;
    const auto& all = keepersByGroup();
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (FocusKeeper* keeper = all.value(at))
            found.append(keeper);
    }
    return found;
}

} // namespace

// One per window with keepers: follows the window's focus and tells the
// keepers around the focused control, and those it left.
class FocusKeeperWindow : public QObject {
public:
    static void follow(QQuickWindow& window)
    {
        static QHash<const QQuickWindow*, FocusKeeperWindow*> windows;
        if (windows.contains(&window))
            return;
        auto* watch = new FocusKeeperWindow(window);
        windows.insert(&window, watch);
        QObject::connect(watch, &QObject::destroyed, [&window] { windows.remove(&window); });
    }

private:
    explicit FocusKeeperWindow(QQuickWindow& window) : QObject(&window), window_(window)
    {
        connect(&window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeperWindow::focusChanged);
    }

    void focusChanged()
    {
        QQuickItem* focused = window_.activeFocusItem();
        if (focused && focused->activeFocusOnTab()) {
            QList<QPointer<FocusKeeper>> now;
            for (FocusKeeper* keeper : keepersAround(*focused)) {
                keeper->focusMoved(*focused);
                now.append(keeper);
            }
            tracking_ = std::move(now);
            return;
        }
        // The focus fell to a container, or out of the window: the controls
        // of the groups it was in may be going.
        const QList<QPointer<FocusKeeper>> left = std::exchange(tracking_, {});
        for (const QPointer<FocusKeeper>& keeper : left) {
            if (keeper)
                keeper->focusLost(focused);
        }
    }

    QQuickWindow& window_;
    // The keepers around the control that had the focus last.
    QList<QPointer<FocusKeeper>> tracking_;
};

bool inOtherPopup(const QQuickItem& item, const QQuickItem& other)
{
    const QQuickItem* popup = popupAround(item);
    return popup && !holds(*popup, other);
}

FocusKeeper::FocusKeeper(QObject* parent) : QObject(parent) {}

FocusKeeper::~FocusKeeper()
{
    scheduledKeepers().remove(this);
    if (group_ && keepersByGroup().value(group_) == this)
        keepersByGroup().remove(group_);
}

void FocusKeeper::setGroup(QQuickItem* group)
{
    if (group_ == group)
        return;
    if (group_) {
        disconnect(group_, nullptr, this, nullptr);
        if (keepersByGroup().value(group_) == this)
            keepersByGroup().remove(group_);
    }
    group_ = group;
    focused_ = nullptr;
    focusedIndex_ = 0;
    if (group_) {
        keepersByGroup().insert(group_, this);
        // The entry goes with the group, before another item can take its address.
        const QQuickItem* key = group_;
        connect(group_, &QObject::destroyed, this, [this, key] {
            if (keepersByGroup().value(key) == this)
                keepersByGroup().remove(key);
        });
        connect(group_, &QQuickItem::windowChanged, this, [](QQuickWindow* window) {
            if (window)
                FocusKeeperWindow::follow(*window);
        });
        if (QQuickWindow* window = group_->window())
            FocusKeeperWindow::follow(*window);
    }
    Q_EMIT groupChanged();
}

void FocusKeeper::setHolder(QQuickItem* holder)
{
    if (holder_ == holder)
        return;
    holder_ = holder;
    Q_EMIT holderChanged();
}

void FocusKeeper::setFallback(QQuickItem* fallback)
{
    if (fallback_ == fallback)
        return;
    fallback_ = fallback;
    Q_EMIT fallbackChanged();
}

QList<QQuickItem*> FocusKeeper::controls() const
{
    return group_ ? shownStopsIn(*group_) : QList<QQuickItem*>();
}

void FocusKeeper::place()
{
    QQuickWindow* window = group_ ? group_->window() : nullptr;
    if (!window || (!group_->isVisible() && !usable(fallback_)))
        return;
    // The focus found a control meanwhile (a sheet's answer, a click): it stays there.
    const QQuickItem* focused = window->activeFocusItem();
    if (focused && focused->activeFocusOnTab() && focused->isVisible() && focused->isEnabled())
        return;
    take();
}

void FocusKeeper::take()
{
    if (!group_ || !group_->window())
        return;
    QQuickItem* target = nullptr;
    if (!group_->isVisible()) {
        target = usable(fallback_) ? fallback_.data() : nullptr;
    } else if (holder_ && holder_->isVisible() && holds(*group_, *holder_)) {
        target = holder_;
    } else if (const QList<QQuickItem*> shown = controls(); !shown.isEmpty()) {
        target = shown.at(std::clamp(focusedIndex_, 0, int(shown.size()) - 1));
    } else {
        target = usable(fallback_) ? fallback_.data() : group_.data();
    }
    if (!target)
        return;
    holdAsStop(*target);
    target->forceActiveFocus(Qt::OtherFocusReason);
}

FocusKeeper* FocusKeeper::around(const QQuickItem& item)
{
    const auto& all = keepersByGroup();
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (FocusKeeper* keeper = all.value(at))
            return keeper;
    }
    return nullptr;
}

void FocusKeeper::focusMoved(QQuickItem& focused)
{
    if (focused_ != &focused) {
        if (focused_)
            disconnect(focused_, nullptr, this, nullptr);
        // A control may hide or be disabled and keep the focus all the same.
        connect(&focused, &QQuickItem::visibleChanged, this, &FocusKeeper::focusedChanged);
        connect(&focused, &QQuickItem::enabledChanged, this, &FocusKeeper::focusedChanged);
    }
    focused_ = &focused;
    if (const int index = controls().indexOf(&focused); index >= 0)
        focusedIndex_ = index;
}

void FocusKeeper::focusLost(const QQuickItem* focused)
{
    // A sheet that opened as the control went brings the focus back itself when it closes.
    if (!group_ || scheduled_ || (focused && inOtherPopup(*focused, *group_)))
        return;
    scheduled_ = true;
    scheduledKeepers().insert(this);
    // Once the control is gone and what replaces it (the next step's
    // controls, a progress capsule) is made.
    QMetaObject::invokeMethod(this, &FocusKeeper::replaceLost, Qt::QueuedConnection);
}

void FocusKeeper::focusedChanged()
{
    const QQuickWindow* window = group_ ? group_->window() : nullptr;
    const QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    if (!focused_ || focused != focused_ || usable(focused_) || scheduled_)
        return;
    scheduled_ = true;
    scheduledKeepers().insert(this);
    QMetaObject::invokeMethod(this, &FocusKeeper::replaceLost, Qt::QueuedConnection);
}

void FocusKeeper::replaceLost()
{
    scheduled_ = false;
    scheduledKeepers().remove(this);
    const QQuickItem* was = focused_;
    if (usable(was) && group_ && was->window() == group_->window())
        return;
    // The keeper of a group inside this one knows better where the focus goes.
    for (const FocusKeeper* keeper : std::as_const(scheduledKeepers())) {
        if (keeper->group_ && group_ && group_->isAncestorOf(keeper->group_))
            return;
    }
    place();
}

void holdAsStop(QQuickItem& item)
{
    if (item.activeFocusOnTab())
        return;
    item.setActiveFocusOnTab(true);
    auto released = std::make_shared<QMetaObject::Connection>();
    QPointer<QQuickItem> held(&item);
    *released = QObject::connect(&item, &QQuickItem::activeFocusChanged, &item, [held, released](bool active) {
        if (active || !held)
            return;
        held->setActiveFocusOnTab(false);
        QObject::disconnect(*released);
    });
}

} // namespace tarnova
