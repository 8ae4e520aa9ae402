#include "views/design/DesktopPreferences.h"

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;

namespace {

// The desktop portal's settings interface, serving fixed values on a private bus.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by group and key joined with a slash, as in "org.freedesktop.appearance/color-scheme".
    QHash<QString, QVariant> values;

    void change(const QString& group, const QString& key, const QVariant& value)
    {
        // Stored before the signal goes out, so a client that answers the signal with a new Read
        // gets the new value.
        values.insert(group + QLatin1Char('/') + key, value);
        Q_EMIT SettingChanged(group, key, QDBusVariant(value));
    }

public Q_SLOTS:
    // As the portal does, the value comes wrapped in a second variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        const auto found = values.constFind(group + QLatin1Char('/') + key);
        if (found == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            // The error has already been sent as the reply, so this empty value does not reach the
            // caller.
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");

} // namespace

class tst_SystemDesktopPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void colorScheme_data();
    void colorScheme();
    void followsThePortalWhileRunning();
    void withoutAPortalThePaletteDecides();

private:
    // Qt keeps connections by name: asking for "client" a second time gives the connection already
    // open, not a new one.
    QDBusConnection busConnection(const QString& name) const { return QDBusConnection::connectToBus(bus_->address(), name); }

    std::unique_ptr<tarnova::test::PrivateSessionBus> bus_;
};

void tst_SystemDesktopPreferences::initTestCase()
{
    bus_ = std::make_unique<tarnova::test::PrivateSessionBus>();
    QVERIFY2(bus_->error().isEmpty(), qPrintable(bus_->error()));
}

void tst_SystemDesktopPreferences::cleanupTestCase()
{
    // Qt holds a named connection until it is told to let go, so both are closed while the bus
    // behind them still runs.
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    bus_.reset();
}

void tst_SystemDesktopPreferences::colorScheme_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<bool>>("dark");
    // An empty result means that no preference was expressed, which is not the same as false, the
    // answer for light.
    QTest::newRow("no preference") << QVariant(0u) << std::optional<bool>();
    QTest::newRow("prefers dark") << QVariant(1u) << std::optional<bool>(true);
    QTest::newRow("prefers light") << QVariant(2u) << std::optional<bool>(false);
    QTest::newRow("unknown number") << QVariant(7u) << std::optional<bool>();
    // Only numbers count; a text is no preference even when it reads "dark".
    QTest::newRow("text") << QVariant(QStringLiteral("dark")) << std::optional<bool>();
}

void tst_SystemDesktopPreferences::colorScheme()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<bool>, dark);
    QCOMPARE(SystemDesktopPreferences::darkFromColorScheme(value), dark);
}

void tst_SystemDesktopPreferences::followsThePortalWhileRunning()
{
    QDBusConnection portalBus = busConnection(QStringLiteral("portal"));
    FakePortal portal;
    // The values are in place before the service name is claimed, so a client cannot find the
    // portal without them.
    portal.values.insert(appearance + QStringLiteral("/color-scheme"), 1u);
    portal.values.insert(gnome + QStringLiteral("/enable-animations"), false);
    QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    SystemDesktopPreferences preferences(busConnection(QStringLiteral("client")));
    // The portal answers from this thread's own event loop, so the check has to let events run
    // until the reply is in.
    QTRY_VERIFY(preferences.prefersDark());
    QTRY_VERIFY(!preferences.animationsEnabled());

    // Created after the first values have arrived, so that only the changes made below are
    // counted.
    QSignalSpy changed(&preferences, &DesktopPreferences::changed);
    portal.change(appearance, QStringLiteral("color-scheme"), 2u);
    QVERIFY(changed.wait());
    QVERIFY(!preferences.prefersDark());

    portal.change(gnome, QStringLiteral("enable-animations"), true);
    QVERIFY(changed.wait());
    QVERIFY(preferences.animationsEnabled());
    // The GNOME key still says true here; a KDE duration factor of 0 is enough to turn animations
    // off.
    portal.change(kde, QStringLiteral("AnimationDurationFactor"), 0.0);
    QVERIFY(changed.wait());
    QVERIFY(!preferences.animationsEnabled());

    // The next test uses the same bus and must find no portal on it.
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

void tst_SystemDesktopPreferences::withoutAPortalThePaletteDecides()
{
    // The palette belongs to the whole application, so it is kept here and put back at the end.
    const QPalette original = QGuiApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(light);

    // No portal on this bus: the palette's lightness decides, and animations run.
    SystemDesktopPreferences preferences(busConnection(QStringLiteral("client")));
    QSignalSpy changed(&preferences, &DesktopPreferences::changed);
    QVERIFY(!preferences.prefersDark());
    QVERIFY(preferences.animationsEnabled());

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x23, 0x20, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    QTRY_VERIFY(preferences.prefersDark());
    // Two colours differ between the palettes, yet the switch is announced once.
    QCOMPARE(changed.count(), 1);
    QGuiApplication::setPalette(original);
}

QTEST_MAIN(tst_SystemDesktopPreferences)
#include "tst_SystemDesktopPreferences.moc"
