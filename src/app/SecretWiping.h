#pragma once

#if defined(__APPLE__)
#define __STDC_WANT_LIB_EXT1__ 1
#endif

#include <QByteArray>
#include <QString>

#include <cstring>

namespace tarnova {

namespace detail {

inline void zeroBytes(void* data, size_t size)
{
#if defined(__APPLE__)
    memset_s(data, size, 0, size);
#else
    explicit_bzero(data, size);
#endif
}

} // namespace detail

// Overwrites a secret's characters before the buffer goes back to the heap,
// including what edits left past its end, then empties it. A buffer that
// something else still shares is only let go: writing to it would copy it.
inline void wipeSecret(QString& secret)
{
    if (secret.isDetached() && secret.capacity() > 0)
        detail::zeroBytes(secret.data(), static_cast<size_t>(secret.capacity()) * sizeof(QChar));
    secret = QString();
}

inline void wipeSecret(QByteArray& secret)
{
    if (secret.isDetached() && secret.capacity() > 0)
        detail::zeroBytes(secret.data(), static_cast<size_t>(secret.capacity()));
    secret = QByteArray();
}

} // namespace tarnova
