#pragma once

#include "ViewMode.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tarnova {

// A two-way binding to a value a window owns: the reader sees the value as
// it is now, and a write goes to the owner as if the user changed it there.
template <typename T>
struct FocusedBinding {
    std::function<T()> get;
    std::function<void(T)> set;
};

// The values the focused window publishes for the menu commands. An entry is
// present only while a window that publishes it is the focused one, so a
// command without its binding has nothing to act on.
class FocusedValues : public QObject {
    Q_OBJECT
public:
    struct Entries {
        std::optional<FocusedBinding<ViewMode>> catalogViewMode;
        std::optional<FocusedBinding<SidebarVisibility>> sidebarVisibility;
    };

    using QObject::QObject;

    const std::optional<FocusedBinding<ViewMode>>& catalogViewMode() const { return entries_.catalogViewMode; }
    const std::optional<FocusedBinding<SidebarVisibility>>& sidebarVisibility() const
    {
        return entries_.sidebarVisibility;
    }

    // The publisher's window became the focused one.
    void publish(const QObject* publisher, Entries entries);
    // The publisher's window lost focus or went away; entries another
    // window published since stay.
    void withdraw(const QObject* publisher);

    // The values a published binding reads moved, so a menu showing them
    // should look again.
    void notifyValuesChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    const QObject* publisher_ = nullptr;
    Entries entries_;
};

} // namespace tarnova
