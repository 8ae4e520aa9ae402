#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The localisation table for QML: every text a view shows is looked up here.
class Localized : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The wording for a key (an English wording or a dotted key).
    Q_INVOKABLE QString text(const QString& key) const;
    // The wording for a key with its arguments: numbers for "%lld", text for "%@".
    Q_INVOKABLE QString format(const QString& key, const QVariantList& arguments) const;
};

// The layout rules of the design for QML.
class Metrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE qreal catalogGridWidth(qreal availableWidth) const;
    Q_INVOKABLE bool reachesViewport(qreal itemY, qreal itemHeight, qreal viewportHeight) const;
    // Where a popover goes beside `anchor` rather than over it.
    Q_INVOKABLE QPointF placeBeside(const QRectF& anchor, const QSizeF& size, const QRectF& bounds, qreal gap) const;
    // A separator line on `ground` that stands out from it at 3:1.
    Q_INVOKABLE QColor ruleColor(const QColor& ground, const QColor& ink) const;
    // `text` without its first character (a whole character, surrogates included).
    Q_INVOKABLE QString withoutFirstCharacter(const QString& text) const;
};

// The system clipboard for QML.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Replaces the clipboard's content with `text` as plain text.
    Q_INVOKABLE void copyText(const QString& text) const;
};

} // namespace tarnova
