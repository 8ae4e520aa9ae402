#pragma once

#include <QCoreApplication>
#include <QMutex>

#include <utility>

namespace tarnova {

// The process-wide instance that `make` creates on the first call made while
// the application object exists. It is deleted when that object is
// destroyed, so that its threads and network objects end before Qt's own;
// before then, and ever after, the call gives none, so a late caller fails
// cleanly instead of touching freed memory. One call site per type.
template <typename T, typename Make>
T* applicationLifetimeInstance(Make make)
{
    static QBasicMutex mutex;
    static T* instance = nullptr;
    static bool ended = false;
    const QMutexLocker lock(&mutex);
    if (!instance && !ended && QCoreApplication::instance()) {
        instance = make();
        qAddPostRoutine([] {
            T* gone = nullptr;
            {
                const QMutexLocker endLock(&mutex);
                ended = true;
                gone = std::exchange(instance, nullptr);
            }
            delete gone;
        });
    }
    return instance;
}

} // namespace tarnova
