#pragma once

#include "AppearanceSettings.h"
#include "DesignTokens.h"
#include "DesktopPreferences.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarnova {

// The appearance in effect for every window: light or dark from the theme
// setting (System follows the desktop), the catalogue text scale, and
// whether animations run. One per process.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(qreal catalogTextScale READ catalogTextScale NOTIFY catalogTextScaleChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(tarnova::AppearanceSettings* settings READ settings CONSTANT)
public:
    Appearance(AppearanceSettings* settings, DesktopPreferences* desktop, QObject* parent = nullptr);

    // The process-wide appearance: the one installed with setShared, else one
    // over the standard user defaults and the live desktop preferences.
    static Appearance& shared();
    // Installs the process-wide appearance before the first window (not owned;
    // null restores the live one).
    static void setShared(Appearance* appearance);
    static Appearance* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool isDark() const { return isDark_; }
    qreal catalogTextScale() const { return settings_->textScale(); }
    bool reduceMotion() const { return reduceMotion_; }
    AppearanceSettings* settings() const { return settings_; }

    QColor color(ColorToken token) const;

Q_SIGNALS:
    void isDarkChanged();
    void catalogTextScaleChanged();
    void reduceMotionChanged();

private:
    void update();

    AppearanceSettings* settings_;
    DesktopPreferences* desktop_;
    bool isDark_ = false;
    bool reduceMotion_ = false;
};

} // namespace tarnova
