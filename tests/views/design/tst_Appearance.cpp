/*
 * Follows the appearance settings from the store to the colours drawn. Raw values in UserDefaults
 * become a theme and a text scale, Appearance combines the theme with the desktop's preference
 * into light or dark, and Palette resolves its colours from that. The tests check both the
 * resulting values and how many change signals are sent, since a change that makes no difference
 * must stay silent. A last check looks up display keys in the localization table.
 */
#include "ViewTestSupport.h"

#include "support/Localizable.h"
#include "support/UserDefaults.h"
#include "views/design/Appearance.h"
#include "views/design/Palette.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

class tst_Appearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedSettingsRead_data();
    void storedSettingsRead();
    void settingsWriteAndFollowTheStore();
    void darknessFollowsThemeAndDesktop_data();
    void darknessFollowsThemeAndDesktop();
    void paletteFollowsTheAppearance();
    void reduceMotionFollowsTheDesktop();
    void everyKeyTheDesignSystemShowsIsInTheTable();
};

void tst_Appearance::storedSettingsRead_data()
{
    // The stored values are QVariant columns so that rows can hold nothing at all or a value of
    // the wrong type, as well as text.
    QTest::addColumn<QVariant>("theme");
    QTest::addColumn<QVariant>("textSize");
    QTest::addColumn<QString>("expectedTheme");
    QTest::addColumn<QString>("expectedSize");
    QTest::addColumn<double>("expectedScale");
    QTest::newRow("absent") << QVariant() << QVariant() << "System" << "standard" << 1.0;
    QTest::newRow("stored") << QVariant(QStringLiteral("Dark")) << QVariant(QStringLiteral("largest")) << "Dark"
                            << "largest" << 1.2;
    QTest::newRow("larger") << QVariant(QStringLiteral("Light")) << QVariant(QStringLiteral("larger")) << "Light"
                            << "larger" << 1.1;
    QTest::newRow("unknown text") << QVariant(QStringLiteral("Sepia")) << QVariant(QStringLiteral("huge")) << "System"
                                  << "standard" << 1.0;
    // A bool and a number are not converted to text; both settings fall back to their defaults,
    // just as unknown text does.
    QTest::newRow("not text") << QVariant(true) << QVariant(2) << "System" << "standard" << 1.0;
}

void tst_Appearance::storedSettingsRead()
{
    QFETCH(QVariant, theme);
    QFETCH(QVariant, textSize);
    QFETCH(QString, expectedTheme);
    QFETCH(QString, expectedSize);
    QFETCH(double, expectedScale);
    // Each row gets its own directory, so no stored value carries over from the row before.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults")));
    defaults.setValue(QStringLiteral("appTheme"), theme);
    defaults.setValue(QStringLiteral("catalogTextSize"), textSize);

    AppearanceSettings settings(defaults);
    QCOMPARE(settings.themeRawValue(), expectedTheme);
    QCOMPARE(settings.textSizeRawValue(), expectedSize);
    QCOMPARE(settings.textScale(), expectedScale);
}

void tst_Appearance::settingsWriteAndFollowTheStore()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults")));
    AppearanceSettings settings(defaults);
    QSignalSpy theme(&settings, &AppearanceSettings::themeChanged);
    QSignalSpy size(&settings, &AppearanceSettings::textSizeChanged);

    settings.setThemeRawValue(QStringLiteral("Dark"));
    QCOMPARE(defaults.stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
    // Neither of these calls may signal: the first repeats the current value, and the second is no
    // known theme, so it is ignored and dark stays.
    settings.setThemeRawValue(QStringLiteral("Dark"));
    settings.setThemeRawValue(QStringLiteral("Nonsense"));
    QCOMPARE(theme.count(), 1);
    QCOMPARE(settings.theme(), AppTheme::dark);

    // Another writer of the store (the settings window) is followed.
    defaults.setValue(QStringLiteral("catalogTextSize"), QStringLiteral("larger"));
    // The count is checked without running an event loop, so the settings must react during the
    // write itself.
    QCOMPARE(size.count(), 1);
    QCOMPARE(settings.textScale(), 1.1);
    defaults.remove(QStringLiteral("appTheme"));
    // With the key gone the theme falls back from dark to system, which is a real change and
    // signals once more.
    QCOMPARE(theme.count(), 2);
    QCOMPARE(settings.theme(), AppTheme::system);
}

void tst_Appearance::darknessFollowsThemeAndDesktop_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("desktopDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("system, light desktop") << "System" << false << false;
    QTest::newRow("system, dark desktop") << "System" << true << true;
    QTest::newRow("light, dark desktop") << "Light" << true << false;
    QTest::newRow("dark, light desktop") << "Dark" << false << true;
    // An unknown theme behaves as System, so the dark desktop decides.
    QTest::newRow("unknown, dark desktop") << "Midnight" << true << true;
}

void tst_Appearance::darknessFollowsThemeAndDesktop()
{
    QFETCH(QString, theme);
    QFETCH(bool, desktopDark);
    QFETCH(bool, dark);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults")));
    defaults.setValue(QStringLiteral("appTheme"), theme);
    FixedDesktopPreferences desktop;
    desktop.set(desktopDark, true);
    AppearanceSettings settings(defaults);
    // Appearance is given pointers to the settings and the desktop. Both are declared before it,
    // so they are destroyed after it.
    Appearance appearance(&settings, &desktop);
    QCOMPARE(appearance.isDark(), dark);
}

void tst_Appearance::paletteFollowsTheAppearance()
{
    // This comes before the palette so that the shared appearance already runs on the test's own
    // settings and desktop when the palette first reads it.
    ScopedAppearance scoped;
    Palette palette(Appearance::shared());
    QSignalSpy paletteChanged(&palette, &Palette::changed);
    QCOMPARE(palette.ink(), resolvedColor(ColorToken::ink, false));

    // System follows the desktop while it runs.
    scoped.desktop().set(true, true);
    QCOMPARE(paletteChanged.count(), 1);
    QCOMPARE(palette.ink(), resolvedColor(ColorToken::ink, true));

    // An explicit theme wins over the desktop.
    scoped.settings().setTheme(AppTheme::light);
    // The desktop is still dark here, so choosing light turns the result from dark to light and
    // signals.
    QCOMPARE(paletteChanged.count(), 2);
    QCOMPARE(palette.backdropStart(), resolvedColor(ColorToken::backdropStart, false));
    scoped.desktop().set(false, true);
    // The desktop turns light, but the explicit theme had already made the result light, so no
    // signal follows.
    QCOMPARE(paletteChanged.count(), 2);
}

void tst_Appearance::reduceMotionFollowsTheDesktop()
{
    ScopedAppearance scoped;
    Appearance& appearance = Appearance::shared();
    QSignalSpy changed(&appearance, &Appearance::reduceMotionChanged);
    QVERIFY(!appearance.reduceMotion());
    // Only the second argument differs from the starting state: false there means reduced motion,
    // while true leaves motion on.
    scoped.desktop().set(false, false);
    QVERIFY(appearance.reduceMotion());
    QCOMPARE(changed.count(), 1);
}

void tst_Appearance::everyKeyTheDesignSystemShowsIsInTheTable()
{
    QStringList keys = {QStringLiteral("%lld")};
    // Taking the names from allAppThemes means a theme added to that list is checked here without
    // further edits.
    for (AppTheme theme : allAppThemes)
        keys.append(rawValue(theme));
    for (const QString& key : keys)
        QVERIFY2(LocalizationTable::shared().entry(key), qPrintable(key));
}

QTEST_MAIN(tst_Appearance)
#include "tst_Appearance.moc"
