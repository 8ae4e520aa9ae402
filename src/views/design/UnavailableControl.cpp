/*
 * Lets screen readers find controls that cannot be used. The first UnavailableControl built
 * registers a factory with QAccessible, which from then on wraps such controls in an interface
 * without children. Its texts and role are read from the item's attached accessibility object at
 * each query, and its state and rectangle from the item and its window, so nothing is cached here.
 */
#include "UnavailableControl.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace tarnova {

namespace {

// The item's `Accessible` attached object, which QML makes as its child.
const QObject* accessibleProperties(const QQuickItem& item)
{
    for (const QObject* child : item.children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

QVariant accessibleProperty(const QQuickItem& item, const char* name)
{
    // Without the attached object the result is an invalid QVariant, which reads as an empty text
    // and lets role() fall back to Button.
    const QObject* properties = accessibleProperties(item);
    return properties ? properties->property(name) : QVariant();
}

// Says what Qt Quick's own interface says of the item, and that it is unavailable.
class UnavailableControlAccessible final : public QAccessibleObject {
public:
    explicit UnavailableControlAccessible(UnavailableControl& control) : QAccessibleObject(&control) {}

    QWindow* window() const override { return item() ? item()->window() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        const QQuickItem* control = item();
        if (!control)
            return nullptr;
        // The nearest item that is in the readers' tree, as Qt Quick finds it.
        QQuickWindow* window = control->window();
        for (QQuickItem* up = control->parentItem(); up; up = up->parentItem()) {
            // The content item stands for the window itself, so the climb ends there with the
            // window's interface.
            if (window && up == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            // Items without the attached object are skipped, so plain layout items do not appear
            // as parents.
            if (accessibleProperties(*up))
                return QAccessible::queryAccessibleInterface(up);
        }
        return nullptr;
    }

    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!item())
            return {};
        switch (kind) {
        case QAccessible::Name: return accessibleProperty(*item(), "name").toString();
        case QAccessible::Description: return accessibleProperty(*item(), "description").toString();
        default: return {};
        }
    }

    QAccessible::Role role() const override
    {
        const QVariant role = item() ? accessibleProperty(*item(), "role") : QVariant();
        return role.isValid() && role.toInt() != QAccessible::NoRole ? QAccessible::Role(role.toInt())
                                                                   : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Set whatever the item's own enabled property says.
        state.disabled = true;
        const QQuickItem* control = item();
        const QWindow* shownIn = control ? control->window() : nullptr;
        // The window checks come first because a control outside a window has none to ask. Full
        // transparency counts as invisible too.
        state.invisible = !shownIn || !shownIn->isVisible() || !control->isVisible() || qFuzzyIsNull(control->opacity());
        return state;
    }

    QRect rect() const override
    {
        const QQuickItem* control = item();
        if (!control || !control->window())
            return {};
        const QRectF area = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        // Rounded outwards to whole pixels, then moved from window to screen coordinates: x from
        // 10.4 to 20.2 covers 10 to 21 before the move.
        return area.toAlignedRect().translated(control->window()->mapToGlobal(QPoint(0, 0)));
    }

private:
    // Null once the control is destroyed, as the interface can outlive it; hence the checks in
    // each caller.
    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
};

QAccessibleInterface* unavailableControlAccessible(const QString&, QObject* object)
{
    if (auto* control = qobject_cast<UnavailableControl*>(object))
        return new UnavailableControlAccessible(*control);
    // Null leaves other objects to the factories installed earlier.
    return nullptr;
}

} // namespace

UnavailableControl::UnavailableControl(QQuickItem* parent) : QQuickItem(parent)
{
    // Installed after Qt Quick's own, so asked first.
    static const bool installed = [] {
        // The static initialiser runs once per process, so later controls add no further factory.
        QAccessible::installFactory(&unavailableControlAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tarnova
