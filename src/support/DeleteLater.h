#pragma once

#include <QObject>

#include <memory>

namespace tarnova {

// Owns a QObject that may still be emitting a signal when its owner lets go of
// it: a coroutine resumed from a reply's finished() can end, and free its
// locals, before that emission has returned.
struct DeleteLater {
    void operator()(QObject* object) const
    {
        if (object)
            object->deleteLater();
    }
};

template <typename T>
using DeleteLaterPointer = std::unique_ptr<T, DeleteLater>;

} // namespace tarnova
