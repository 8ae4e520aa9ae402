#pragma once

#include <QString>

// Wordings that name the system the program runs on. The build collects the
// literals marked with MACOS_TEXT apart from the others, and the test of
// the table lets those wordings, and no others, speak of a Mac.
#define MACOS_TEXT(text) QStringLiteral(text)

namespace tarnova {

// The key of the system the program runs on: the first on macOS, the second
// elsewhere, so that no other system's user reads of a Mac.
inline QString forThisSystem([[maybe_unused]] const QString& macOSKey, [[maybe_unused]] const QString& otherKey)
{
#if defined(Q_OS_MACOS)
    return macOSKey;
#else
    return otherKey;
#endif
}

} // namespace tarnova
