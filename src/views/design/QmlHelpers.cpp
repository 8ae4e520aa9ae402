/*
 * Thin QML-facing wrappers: they convert what QML passes and hand it to the program's plain
 * functions for wording, layout and colour, or to the system clipboard. The objects hold no state
 * of their own, so calls may come in any order.
 */
#include "QmlHelpers.h"

#include "DesignTokens.h"
#include "PopoverPlacement.h"
#include "RuleColor.h"
#include "ScrollRules.h"
#include "support/Localizable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

namespace tarnova {

QString Localized::text(const QString& key) const
{
    return localized(key);
}

QString Localized::format(const QString& key, const QVariantList& arguments) const
{
    QList<LocalizedArgument> converted;
    converted.reserve(arguments.size());
    for (const QVariant& argument : arguments) {
        // Compared by exact type, so a bool or a numeric string goes in as text. Numbers lose
        // their fraction on the way to qint64: 2.9 becomes 2.
        const QMetaType type = argument.metaType();
        const bool isNumber = type == QMetaType::fromType<int>() || type == QMetaType::fromType<qint64>()
            || type == QMetaType::fromType<double>() || type == QMetaType::fromType<uint>();
        if (isNumber)
            converted.append(static_cast<qint64>(argument.toDouble()));
        else
            converted.append(argument.toString());
    }
    return localized(key, converted);
}

qreal Metrics::catalogGridWidth(qreal availableWidth) const
{
    // The namespace is spelled out because the method's own name hides the free function; the same
    // holds for the two wrappers below.
    return tarnova::catalogGridWidth(availableWidth);
}

bool Metrics::reachesViewport(qreal itemY, qreal itemHeight, qreal viewportHeight) const
{
    return tarnova::reachesViewport(itemY, itemHeight, viewportHeight);
}

QPointF Metrics::placeBeside(const QRectF& anchor, const QSizeF& size, const QRectF& bounds, qreal gap) const
{
    return tarnova::placeBeside(anchor, size, bounds, gap);
}

QColor Metrics::ruleColor(const QColor& ground, const QColor& ink) const
{
    return visibleRuleColor(ground, ink);
}

QString Metrics::withoutFirstCharacter(const QString& text) const
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    // The boundary is -1 for an empty text, which gives an empty result. A letter followed by a
    // combining accent is one grapheme of two code units, so both go.
    return next < 0 ? QString() : text.mid(next);
}

void Clipboard::copyText(const QString& text) const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

} // namespace tarnova
