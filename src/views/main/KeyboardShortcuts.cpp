/*
 * Turns Qt's portable shortcut text, such as "Ctrl+F", into the platform's own notation, and gives
 * the command key's cap.
 */
#include "KeyboardShortcuts.h"

#include <QKeySequence>

namespace tarnova {

QString KeyboardShortcuts::commandModifierText()
{
#ifdef Q_OS_MACOS
    return {};
#else
    return QStringLiteral("Ctrl");
#endif
}

QString KeyboardShortcuts::nativeText(const QString& sequence)
{
    return QKeySequence(sequence, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

} // namespace tarnova
