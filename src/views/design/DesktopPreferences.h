#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <optional>

namespace tarnova {

// What the desktop prefers for every application: a light or dark look and
// whether animations run.
class DesktopPreferences : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;
    // True unless the desktop asks for reduced motion.
    virtual bool animationsEnabled() const = 0;

Q_SIGNALS:
    void changed();
};

// Reads the desktop portal's settings over D-Bus and follows their changes:
// "org.freedesktop.appearance" "color-scheme" for the look, GNOME's
// "enable-animations" and KDE's "AnimationDurationFactor" for motion. Without
// a portal answer the look follows the lightness of the application palette,
// and animations run.
class SystemDesktopPreferences : public DesktopPreferences {
    Q_OBJECT
public:
    explicit SystemDesktopPreferences(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool prefersDark() const override;
    bool animationsEnabled() const override;

    // The portal's "color-scheme": 1 prefers dark, 2 prefers light, anything
    // else (0, no preference) leaves the choice to the palette.
    static std::optional<bool> darkFromColorScheme(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    // SettingChanged(namespace, key, value).
    void settingChanged(const QDBusMessage& message);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    std::optional<bool> portalDark_;
    std::optional<bool> gnomeAnimations_;
    std::optional<bool> kdeAnimations_;
    bool paletteDark_ = false;
};

} // namespace tarnova
