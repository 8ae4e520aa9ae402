/*
 * Offers QML read-only colour properties, whose getters all go through color() to the Appearance
 * object. Nothing is cached here, so a read gives whatever colour the appearance answers at that
 * moment. When the appearance reports a switch between light and dark, the one signal changed()
 * goes out, and QML evaluates the bindings on these properties again. The reference to the
 * appearance is the only state the palette adds to QObject.
 */
#pragma once

#include "Appearance.h"
#include "DesignTokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The colour tokens for QML, resolved for the appearance in effect; every
// token announces a change when the appearance turns light or dark. QML
// names it Colors, as QtQuick already has a type named Palette.
class Palette : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Colors)
    QML_SINGLETON
    Q_PROPERTY(QColor fixedCream READ fixedCream NOTIFY changed)
    Q_PROPERTY(QColor fixedInk READ fixedInk NOTIFY changed)
    Q_PROPERTY(QColor fixedInkAlias READ fixedInkAlias NOTIFY changed)
    Q_PROPERTY(QColor fixedTerracotta READ fixedTerracotta NOTIFY changed)
    Q_PROPERTY(QColor fixedTerracottaDeep READ fixedTerracottaDeep NOTIFY changed)
    Q_PROPERTY(QColor fixedSand READ fixedSand NOTIFY changed)
    Q_PROPERTY(QColor fixedSage READ fixedSage NOTIFY changed)
    Q_PROPERTY(QColor fixedAmber READ fixedAmber NOTIFY changed)
    Q_PROPERTY(QColor fixedLavender READ fixedLavender NOTIFY changed)
    Q_PROPERTY(QColor backdropStart READ backdropStart NOTIFY changed)
    Q_PROPERTY(QColor backdropMiddle READ backdropMiddle NOTIFY changed)
    Q_PROPERTY(QColor backdropEnd READ backdropEnd NOTIFY changed)
    Q_PROPERTY(QColor panelSurface READ panelSurface NOTIFY changed)
    Q_PROPERTY(QColor cardSurface READ cardSurface NOTIFY changed)
    Q_PROPERTY(QColor sheetSurface READ sheetSurface NOTIFY changed)
    Q_PROPERTY(QColor statusBarSurface READ statusBarSurface NOTIFY changed)
    Q_PROPERTY(QColor whiteOverlay50 READ whiteOverlay50 NOTIFY changed)
    Q_PROPERTY(QColor whiteOverlay55 READ whiteOverlay55 NOTIFY changed)
    Q_PROPERTY(QColor whiteOverlay75 READ whiteOverlay75 NOTIFY changed)
    Q_PROPERTY(QColor whiteOverlay90 READ whiteOverlay90 NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor inkMuted READ inkMuted NOTIFY changed)
    Q_PROPERTY(QColor inkSoft READ inkSoft NOTIFY changed)
    Q_PROPERTY(QColor inkFaint READ inkFaint NOTIFY changed)
    Q_PROPERTY(QColor inkFainter READ inkFainter NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor accentFill READ accentFill NOTIFY changed)
    Q_PROPERTY(QColor accentStroke READ accentStroke NOTIFY changed)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY changed)
    Q_PROPERTY(QColor accentFilled READ accentFilled NOTIFY changed)
    Q_PROPERTY(QColor amberFill READ amberFill NOTIFY changed)
    Q_PROPERTY(QColor amberStroke READ amberStroke NOTIFY changed)
    Q_PROPERTY(QColor amberText READ amberText NOTIFY changed)
    Q_PROPERTY(QColor sageFill READ sageFill NOTIFY changed)
    Q_PROPERTY(QColor sageStroke READ sageStroke NOTIFY changed)
    Q_PROPERTY(QColor sageText READ sageText NOTIFY changed)
    Q_PROPERTY(QColor surfaceSolid READ surfaceSolid NOTIFY changed)
    Q_PROPERTY(QColor badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QColor backdropGlowTerracotta READ backdropGlowTerracotta NOTIFY changed)
    Q_PROPERTY(QColor backdropGlowAmber READ backdropGlowAmber NOTIFY changed)
    Q_PROPERTY(QColor backdropGlowSage READ backdropGlowSage NOTIFY changed)
    Q_PROPERTY(QColor halftoneDot READ halftoneDot NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    Q_PROPERTY(QColor shadowStrong READ shadowStrong NOTIFY changed)
public:
    // Keeps a reference to `appearance` without owning it, so the appearance has to outlive the
    // palette. The constructor also joins the appearance's isDarkChanged to changed(), so a
    // palette follows the switch from the moment it exists. The first parameter has no default on
    // purpose of use: a default-constructible singleton would be built by the QML engine through
    // that constructor, passing create() by.
    explicit Palette(Appearance& appearance, QObject* parent = nullptr);
    // The factory the QML engine calls by this name and signature when it first needs the
    // singleton. The object is made without a parent because the engine takes ownership of what it
    // gets here. Another engine in the same program would get a palette of its own, yet all of
    // them read the same shared appearance and so agree on the colours.
    static Palette* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The single place where a token becomes a colour. It is a plain method, neither a property
    // nor invokable, so C++ can call it but QML cannot; a QML binding needs the named properties,
    // whose notify signal tells it when to read again.
    QColor color(ColorToken token) const { return appearance_.color(token); }

    // A token reaches QML through three matching parts: the ColorToken enumerator, the getter here
    // and the Q_PROPERTY above with NOTIFY changed. For example, a binding on Colors.ink calls
    // ink(), which asks for ColorToken::ink; after a switch, changed() makes the binding call
    // ink() again. Without the notify signal the binding would keep the colour it read first.
    QColor fixedCream() const { return color(ColorToken::fixedCream); }
    QColor fixedInk() const { return color(ColorToken::fixedInk); }
    // Looked up as a token of its own; nothing here ties its colour to that of fixedInk.
    QColor fixedInkAlias() const { return color(ColorToken::fixedInkAlias); }
    QColor fixedTerracotta() const { return color(ColorToken::fixedTerracotta); }
    QColor fixedTerracottaDeep() const { return color(ColorToken::fixedTerracottaDeep); }
    QColor fixedSand() const { return color(ColorToken::fixedSand); }
    QColor fixedSage() const { return color(ColorToken::fixedSage); }
    QColor fixedAmber() const { return color(ColorToken::fixedAmber); }
    QColor fixedLavender() const { return color(ColorToken::fixedLavender); }
    QColor backdropStart() const { return color(ColorToken::backdropStart); }
    QColor backdropMiddle() const { return color(ColorToken::backdropMiddle); }
    QColor backdropEnd() const { return color(ColorToken::backdropEnd); }
    QColor panelSurface() const { return color(ColorToken::panelSurface); }
    QColor cardSurface() const { return color(ColorToken::cardSurface); }
    QColor sheetSurface() const { return color(ColorToken::sheetSurface); }
    QColor statusBarSurface() const { return color(ColorToken::statusBarSurface); }
    QColor whiteOverlay50() const { return color(ColorToken::whiteOverlay50); }
    QColor whiteOverlay55() const { return color(ColorToken::whiteOverlay55); }
    QColor whiteOverlay75() const { return color(ColorToken::whiteOverlay75); }
    QColor whiteOverlay90() const { return color(ColorToken::whiteOverlay90); }
    QColor ink() const { return color(ColorToken::ink); }
    QColor inkMuted() const { return color(ColorToken::inkMuted); }
    QColor inkSoft() const { return color(ColorToken::inkSoft); }
    // This name and the next differ by two letters but are separate tokens. A getter paired with
    // its neighbour's enumerator still compiles and just shows the wrong colour.
    QColor inkFaint() const { return color(ColorToken::inkFaint); }
    QColor inkFainter() const { return color(ColorToken::inkFainter); }
    QColor accent() const { return color(ColorToken::accent); }
    QColor accentFill() const { return color(ColorToken::accentFill); }
    QColor accentStroke() const { return color(ColorToken::accentStroke); }
    QColor accentText() const { return color(ColorToken::accentText); }
    // Not to be mixed up with accentFill above: each has its own enumerator and its own lookup.
    QColor accentFilled() const { return color(ColorToken::accentFilled); }
    QColor amberFill() const { return color(ColorToken::amberFill); }
    QColor amberStroke() const { return color(ColorToken::amberStroke); }
    QColor amberText() const { return color(ColorToken::amberText); }
    QColor sageFill() const { return color(ColorToken::sageFill); }
    QColor sageStroke() const { return color(ColorToken::sageStroke); }
    QColor sageText() const { return color(ColorToken::sageText); }
    QColor surfaceSolid() const { return color(ColorToken::surfaceSolid); }
    QColor badgeText() const { return color(ColorToken::badgeText); }
    QColor backdropGlowTerracotta() const { return color(ColorToken::backdropGlowTerracotta); }
    QColor backdropGlowAmber() const { return color(ColorToken::backdropGlowAmber); }
    QColor backdropGlowSage() const { return color(ColorToken::backdropGlowSage); }
    QColor halftoneDot() const { return color(ColorToken::halftoneDot); }
    QColor shadow() const { return color(ColorToken::shadow); }
    QColor shadowStrong() const { return color(ColorToken::shadowStrong); }

Q_SIGNALS:
    // Shared by all the colour properties, so one emission refreshes every binding on them.
    // Bindings read the getters while it is being emitted, which means the appearance must already
    // answer with the new colours when it emits isDarkChanged.
    void changed();

private:
    // A reference, so it can be neither null nor pointed at another appearance later.
    Appearance& appearance_;
};

} // namespace tarnova
