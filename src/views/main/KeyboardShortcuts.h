#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The main window's shortcuts as this platform writes them. A sequence
// names Ctrl, which Qt reads as the Command key on macOS, so one text gives
// Command-F there and Ctrl-F elsewhere.
class KeyboardShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Moves the keyboard focus into the search field.
    Q_PROPERTY(QString searchSequence READ searchSequence CONSTANT)
    // What a key cap shows in place of the Command symbol: nothing on macOS,
    // where the symbol is the key's name, and "Ctrl" elsewhere.
    Q_PROPERTY(QString commandModifierText READ commandModifierText CONSTANT)
public:
    using QObject::QObject;

    static QString searchSequence() { return QStringLiteral("Ctrl+F"); }
    static QString commandModifierText();
    // A menu item's shortcut as this system writes it beside the item
    // ("Ctrl+," here, the Command symbol on macOS); empty for none.
    Q_INVOKABLE static QString nativeText(const QString& sequence);
};

} // namespace tarnova
