/*
 * Offers the design's fonts to QML as one shared object. Its constructor registers the bundled
 * files and fills an array with a font for each token; the properties then only read from that
 * array, so they are constant and need no change signals. Fonts that depend on the text scale go
 * through a separate call, which builds a font each time and leaves the array alone.
 */
#pragma once

#include "DesignTokens.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>

// Named only as pointers below, so the engine headers need not be included here.
class QQmlEngine;
class QJSEngine;

namespace tarnova {

// Registers the font files shipped with the application for this process:
// for each of "Baloo2", "Nunito" and "JetBrainsMono", in that order, every
// "<name>-<style>.ttf" file in `directory`. A missing, unreadable or already
// registered file is skipped without a message.
void registerBundledFonts(const QString& directory = QStringLiteral(":/tarnova/fonts"));

// The font tokens for QML, and catalogue fonts that follow the text scale.
class Fonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString baloo READ baloo CONSTANT)
    Q_PROPERTY(QString nunito READ nunito CONSTANT)
    Q_PROPERTY(QString mono READ mono CONSTANT)
    Q_PROPERTY(QFont baloo28Heavy READ baloo28Heavy CONSTANT)
    Q_PROPERTY(QFont baloo16Heavy READ baloo16Heavy CONSTANT)
    Q_PROPERTY(QFont baloo18Heavy READ baloo18Heavy CONSTANT)
    Q_PROPERTY(QFont nunito13Heavy READ nunito13Heavy CONSTANT)
    Q_PROPERTY(QFont nunito11_5Semibold READ nunito11_5Semibold CONSTANT)
    Q_PROPERTY(QFont nunito12_5Semibold READ nunito12_5Semibold CONSTANT)
    Q_PROPERTY(QFont nunito13Semibold READ nunito13Semibold CONSTANT)
    Q_PROPERTY(QFont nunito13HeavyAlt READ nunito13HeavyAlt CONSTANT)
    Q_PROPERTY(QFont nunito11Semibold READ nunito11Semibold CONSTANT)
    Q_PROPERTY(QFont nunito13SemiboldAlt READ nunito13SemiboldAlt CONSTANT)
    Q_PROPERTY(QFont nunito12Heavy READ nunito12Heavy CONSTANT)
    Q_PROPERTY(QFont nunito10Semibold READ nunito10Semibold CONSTANT)
    Q_PROPERTY(QFont nunito9Semibold READ nunito9Semibold CONSTANT)
    Q_PROPERTY(QFont nunito10Heavy READ nunito10Heavy CONSTANT)
    Q_PROPERTY(QFont nunito9Heavy READ nunito9Heavy CONSTANT)
    Q_PROPERTY(QFont mono10_5 READ mono10_5 CONSTANT)
public:
    // Registering skips files already loaded, so making a second object costs no second
    // registration.
    explicit Fonts(QObject* parent = nullptr);
    // The QML engine calls this to get its singleton and takes ownership of the object; neither
    // argument is used.
    static Fonts* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The token is the array index and is not checked, so it must lie between 0 and fontTokenCount
    // - 1.
    QFont font(FontToken token) const { return fonts_[static_cast<size_t>(token)]; }
    QString baloo() const { return balooFamily; }
    QString nunito() const { return nunitoFamily; }
    QString mono() const { return monoFamily; }

    // A bundled family at `baseSize` times `scale` (the catalogue text scale).
    Q_INVOKABLE QFont catalogFont(const QString& family, qreal baseSize, int weight, qreal scale) const;

    // Each getter below ties one property to its token. A new token reaches QML only with both a
    // getter and a property of its own, though font() serves it in C++ at once.
    QFont baloo28Heavy() const { return font(FontToken::baloo28Heavy); }
    QFont baloo16Heavy() const { return font(FontToken::baloo16Heavy); }
    QFont baloo18Heavy() const { return font(FontToken::baloo18Heavy); }
    QFont nunito13Heavy() const { return font(FontToken::nunito13Heavy); }
    QFont nunito11_5Semibold() const { return font(FontToken::nunito11_5Semibold); }
    QFont nunito12_5Semibold() const { return font(FontToken::nunito12_5Semibold); }
    QFont nunito13Semibold() const { return font(FontToken::nunito13Semibold); }
    QFont nunito13HeavyAlt() const { return font(FontToken::nunito13HeavyAlt); }
    QFont nunito11Semibold() const { return font(FontToken::nunito11Semibold); }
    QFont nunito13SemiboldAlt() const { return font(FontToken::nunito13SemiboldAlt); }
    QFont nunito12Heavy() const { return font(FontToken::nunito12Heavy); }
    QFont nunito10Semibold() const { return font(FontToken::nunito10Semibold); }
    QFont nunito9Semibold() const { return font(FontToken::nunito9Semibold); }
    QFont nunito10Heavy() const { return font(FontToken::nunito10Heavy); }
    QFont nunito9Heavy() const { return font(FontToken::nunito9Heavy); }
    QFont mono10_5() const { return font(FontToken::mono10_5); }

private:
    // Indexed by token value and filled once in the constructor, which relies on the tokens
    // running from 0 without gaps; the CONSTANT properties rely on no entry changing afterwards.
    std::array<QFont, fontTokenCount> fonts_;
};

} // namespace tarnova
