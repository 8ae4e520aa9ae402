/*
 * Offers a fixed set of design colours to QML for whichever appearance the dark property selects.
 * The colour getters go through color(), which resolves a token with dark_ on each read, so no
 * colour is stored here. Setting dark to a new value emits the one signal that all the properties
 * name, and QML bindings then read the colours again.
 */
#pragma once

#include "views/design/DesignTokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The colour tokens of one appearance, light or dark, whatever appearance is
// in effect: what a theme preview draws its small window with.
class ThemePreviewPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor backdropStart READ backdropStart NOTIFY darkChanged)
    Q_PROPERTY(QColor backdropMiddle READ backdropMiddle NOTIFY darkChanged)
    Q_PROPERTY(QColor backdropEnd READ backdropEnd NOTIFY darkChanged)
    Q_PROPERTY(QColor statusBarSurface READ statusBarSurface NOTIFY darkChanged)
    Q_PROPERTY(QColor panelSurface READ panelSurface NOTIFY darkChanged)
    Q_PROPERTY(QColor cardSurface READ cardSurface NOTIFY darkChanged)
    Q_PROPERTY(QColor whiteOverlay90 READ whiteOverlay90 NOTIFY darkChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY darkChanged)
    Q_PROPERTY(QColor inkFaint READ inkFaint NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
public:
    using QObject::QObject;

    bool dark() const { return dark_; }
    void setDark(bool dark);

    // A new colour needs a getter through here and a property with darkChanged as its NOTIFY
    // signal, or bindings keep the old colour after a switch.
    QColor color(ColorToken token) const { return resolvedColor(token, dark_); }
    QColor backdropStart() const { return color(ColorToken::backdropStart); }
    QColor backdropMiddle() const { return color(ColorToken::backdropMiddle); }
    QColor backdropEnd() const { return color(ColorToken::backdropEnd); }
    QColor statusBarSurface() const { return color(ColorToken::statusBarSurface); }
    QColor panelSurface() const { return color(ColorToken::panelSurface); }
    QColor cardSurface() const { return color(ColorToken::cardSurface); }
    QColor whiteOverlay90() const { return color(ColorToken::whiteOverlay90); }
    QColor ink() const { return color(ColorToken::ink); }
    QColor inkFaint() const { return color(ColorToken::inkFaint); }
    QColor accent() const { return color(ColorToken::accent); }

Q_SIGNALS:
    void darkChanged();

private:
    // Light until setDark(true); passing false to a fresh object therefore emits nothing.
    bool dark_ = false;
};

} // namespace tarnova
