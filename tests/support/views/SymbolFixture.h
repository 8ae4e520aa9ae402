#pragma once

#include "views/design/Symbols.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnova::test {

// Every symbol name the views know, for the gallery.
class SymbolFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    using QObject::QObject;
    QStringList names() const { return symbolNames(); }
};

} // namespace tarnova::test
