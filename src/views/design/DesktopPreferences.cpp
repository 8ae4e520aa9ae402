/*
 * Combines the portal's settings with the application palette into two answers, prefersDark and
 * animationsEnabled. The constructor subscribes to changes and sends the first reads; their
 * replies and the later change signals both end in apply(), which stores the value. Palette
 * changes come in through the event filter instead. Either path emits changed() only when an
 * answer really differs, so listeners can simply query both again.
 */
#include "DesktopPreferences.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tarnova {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAnimationsKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeAnimationFactorKey = QStringLiteral("AnimationDurationFactor");

// "Read" wraps its answer in a variant inside the reply's variant; "ReadOne"
// and the change signal wrap it once. Unwrap whatever is there.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Judges by contrast, not by a fixed threshold: the look is dark when the window is darker than
// its text. Equal lightness counts as light.
bool paletteIsDark()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

SystemDesktopPreferences::SystemDesktopPreferences(QDBusConnection bus, QObject* parent)
    : DesktopPreferences(parent), bus_(std::move(bus)), paletteDark_(paletteIsDark())
{
    // Installed before the bus is checked, so that the look still follows the palette where there
    // is no session bus.
    if (qApp)
        qApp->installEventFilter(this);
    if (!bus_.isConnected())
        return;
    // Subscribes before reading, so that a change made between the two is not missed.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    read(appearanceGroup, colorSchemeKey);
    read(gnomeGroup, gnomeAnimationsKey);
    read(kdeGroup, kdeAnimationFactorKey);
}

bool SystemDesktopPreferences::prefersDark() const
{
    return portalDark_.value_or(paletteDark_);
}

// A desktop that gave no answer counts as true, so one explicit refusal is enough to stop
// animations.
bool SystemDesktopPreferences::animationsEnabled() const
{
    return gnomeAnimations_.value_or(true) && kdeAnimations_.value_or(true);
}

std::optional<bool> SystemDesktopPreferences::darkFromColorScheme(const QVariant& value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

// Records the palette even while the portal's preference overrides it, so that the fallback is
// current once that preference goes away. Returning false lets the event go on to its receiver.
bool SystemDesktopPreferences::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = paletteIsDark();
        if (dark != paletteDark_) {
            const bool before = prefersDark();
            paletteDark_ = dark;
            if (prefersDark() != before)
                Q_EMIT changed();
        }
    }
    return false;
}

void SystemDesktopPreferences::read(const QString& group, const QString& key)
{
    // Asynchronous, so that a slow or missing portal never holds up the first window.
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << group << key;
    // The watcher is a child of this object, which is also the context of the connection, so a
    // reply that comes after destruction calls nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        // Deleted later because this runs inside the watcher's own signal; the reply is still read
        // from it below.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // An error leaves the stored value as it is, unset at first, and the fallbacks apply.
        if (reply.isError())
            return;
        apply(group, key, unwrapped(QVariant::fromValue(reply.value())));
    });
}

void SystemDesktopPreferences::settingChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3)
        return;
    apply(arguments.at(0).toString(), arguments.at(1).toString(), unwrapped(arguments.at(2)));
}

// Compares the answers, not the stored values. If the color-scheme goes from 1 to 0 under a dark
// palette, portalDark_ is cleared but prefersDark() stays true, and nothing is emitted.
void SystemDesktopPreferences::apply(const QString& group, const QString& key, const QVariant& value)
{
    const bool darkBefore = prefersDark();
    const bool animationsBefore = animationsEnabled();
    if (group == appearanceGroup && key == colorSchemeKey) {
        portalDark_ = darkFromColorScheme(value);
    } else if (group == gnomeGroup && key == gnomeAnimationsKey) {
        // Takes a real boolean only, since toBool() would also convert numbers and strings;
        // another type counts as no answer.
        gnomeAnimations_ = value.metaType() == QMetaType::fromType<bool>() ? std::optional(value.toBool()) : std::nullopt;
    } else if (group == kdeGroup && key == kdeAnimationFactorKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        // Only a factor of 0 or below turns animations off; 0.5 shortens them but keeps them on. A
        // value that is no number counts as no answer.
        kdeAnimations_ = ok ? std::optional(factor > 0) : std::nullopt;
    } else {
        return;
    }
    if (prefersDark() != darkBefore || animationsEnabled() != animationsBefore)
        Q_EMIT changed();
}

} // namespace tarnova
