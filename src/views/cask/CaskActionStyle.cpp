/*
 * Keeps the fixed look of each cask action in one table, values(), read by title() and by the
 * QML-facing ActionStyle. ActionStyle stores only its kind: each getter looks the table up again,
 * and colours are resolved through the shared Appearance at that moment. One changed() signal
 * therefore serves all properties, sent on a new kind or a switch of dark appearance.
 */
#include "CaskActionStyle.h"

#include "support/Localizable.h"
#include "views/design/Appearance.h"

namespace tarnova {

CaskActionStyleValues values(CaskActionStyle style)
{
    using C = ColorToken;
    switch (style) {
    case CaskActionStyle::install:
        return {QStringLiteral("Install"), QStringLiteral("arrow.down"), 10.5, C::accentFill, C::accentStroke, C::accentText};
    case CaskActionStyle::adopt:
        return {QStringLiteral("Adopt"), QStringLiteral("tray.and.arrow.down"), 10.5, C::accentFill, C::accentStroke,
                C::accentText};
    case CaskActionStyle::update:
        return {QStringLiteral("Update"), QStringLiteral("arrow.clockwise"), 10.5, C::amberFill, C::amberStroke, C::amberText};
    case CaskActionStyle::open:
        return {QStringLiteral("Open"), QStringLiteral("play.fill"), 9, C::sageFill, C::sageStroke, C::sageText};
    case CaskActionStyle::installed:
        return {QStringLiteral("cask.action.installed"), QStringLiteral("circle.fill"), 6.5, C::sageFill, C::sageStroke,
                C::sageText};
    case CaskActionStyle::cleanup:
        return {QStringLiteral("Clean Up"), QStringLiteral("trash"), 10.5, C::amberFill, C::amberStroke, C::amberText};
    }
    // Only a number outside the enumeration gets here; it yields empty texts and a zero size.
    return {};
}

QString title(CaskActionStyle style)
{
    return localized(values(style).titleKey);
}

ActionStyle::ActionStyle(QObject* parent) : QObject(parent)
{
    connect(&Appearance::shared(), &Appearance::isDarkChanged, this, &ActionStyle::changed);
}

void ActionStyle::setKind(Kind kind)
{
    if (kind == kind_)
        return;
    // Stored before the signal, since bindings read the getters while it is delivered.
    kind_ = kind;
    Q_EMIT changed();
}

QString ActionStyle::title() const
{
    // style() casts by number, so Kind and CaskActionStyle must list their entries in the same
    // order (Update is 2 in both). The qualifier reaches the free function, which this member
    // hides.
    return tarnova::title(style(kind_));
}

QString ActionStyle::symbolName() const
{
    return values(style(kind_)).symbolName;
}

qreal ActionStyle::symbolPointSize() const
{
    return values(style(kind_)).symbolPointSize;
}

QColor ActionStyle::fillColor() const
{
    return Appearance::shared().color(values(style(kind_)).fillColor);
}

QColor ActionStyle::strokeColor() const
{
    return Appearance::shared().color(values(style(kind_)).strokeColor);
}

QColor ActionStyle::textColor() const
{
    return Appearance::shared().color(values(style(kind_)).textColor);
}

} // namespace tarnova
