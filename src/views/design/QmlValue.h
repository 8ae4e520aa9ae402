#pragma once

#include <QVariant>
#include <optional>

namespace tarnova {

// A C++ value that QML holds without looking into it (a cask, a local state)
// and hands back to the views' objects as a variant.
template <typename T>
class QmlValue {
public:
    // Takes the value the variant holds, or none for a variant of another
    // type (an undefined property); true when that changed what is held.
    bool assign(const QVariant& variant)
    {
        std::optional<T> next;
        if (variant.metaType() == QMetaType::fromType<T>())
            next = variant.value<T>();
        return assign(next);
    }

    // Takes `next`, as a C++ object that shows the same value hands it on.
    bool assign(const std::optional<T>& next)
    {
        if (next == value_)
            return false;
        value_ = next;
        return true;
    }

    QVariant variant() const { return value_ ? QVariant::fromValue(*value_) : QVariant(); }
    const std::optional<T>& value() const { return value_; }

    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
};

} // namespace tarnova
