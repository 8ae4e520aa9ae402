#pragma once

#include "views/design/Symbols.h"

#include <QFile>
#include <QObject>
#include <QSvgRenderer>
#include <QTest>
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

// Fails the running test unless the symbol `name` has a file that renders
// and is among the names the views know.
inline void verifySymbolFile(const QString& name)
{
    const auto file = symbolFile(name);
    QVERIFY2(file, qPrintable(name));
    QVERIFY2(QFile::exists(*file), qPrintable(*file));
    QSvgRenderer renderer(*file);
    QVERIFY(renderer.isValid());
    QVERIFY(symbolNames().contains(name));
}

} // namespace tarnova::test
