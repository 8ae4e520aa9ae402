#include "KeyboardShortcuts.h"

namespace tarnova {

QString KeyboardShortcuts::commandModifierText()
{
#ifdef Q_OS_MACOS
    return {};
#else
    return QStringLiteral("Ctrl");
#endif
}

} // namespace tarnova
