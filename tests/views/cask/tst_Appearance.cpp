/*
 * Checks how a stored theme name and text size, combined with the desktop's preferences, become a
 * light or dark appearance, and how that appearance reaches colours, action styles and motion. The
 * settings tests build their own objects over a store in a temporary folder; the palette and
 * motion tests go through Appearance::shared() and change it by way of a ScopedAppearance made
 * first. Expected colours come from resolvedColor(), so a test names a token and a darkness, not a
 * literal colour. The remaining tests read the fixed values of the action styles and look up their
 * text keys.
 */
#include "ViewTestSupport.h"

#include "support/Localizable.h"
#include "support/UserDefaults.h"
#include "views/cask/CaskActionStyle.h"
#include "views/design/Appearance.h"
#include "views/design/Palette.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// QTest's data columns store values by meta-type; this declares the one that addColumn and QFETCH
// use for the enum.
Q_DECLARE_METATYPE(CaskActionStyle)

class tst_Appearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedSettingsRead_data();
    void storedSettingsRead();
    void settingsWriteAndFollowTheStore();
    void darknessFollowsThemeAndDesktop_data();
    void darknessFollowsThemeAndDesktop();
    void paletteAndStylesFollowTheAppearance();
    void reduceMotionFollowsTheDesktop();
    void actionStyles_data();
    void actionStyles();
    void everyKeyTheDesignSystemShowsIsInTheTable();
};

// Both inputs are QVariants so that a row can hold an invalid value or one of the wrong type.
// Those rows must end at the same defaults as unknown text: System, standard and a scale of 1.0.
void tst_Appearance::storedSettingsRead_data()
{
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
    // A bool and an int instead of strings: even if they were converted to text, "true" and "2"
    // name no theme and no size.
    QTest::newRow("not text") << QVariant(true) << QVariant(2) << "System" << "standard" << 1.0;
}

void tst_Appearance::storedSettingsRead()
{
    QFETCH(QVariant, theme);
    QFETCH(QVariant, textSize);
    QFETCH(QString, expectedTheme);
    QFETCH(QString, expectedSize);
    QFETCH(double, expectedScale);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults")));
    // The values are stored before the settings object exists, so this covers what it finds at the
    // start; later changes are left to settingsWriteAndFollowTheStore().
    defaults.setValue(QStringLiteral("appTheme"), theme);
    defaults.setValue(QStringLiteral("catalogTextSize"), textSize);

    AppearanceSettings settings(defaults);
    QCOMPARE(settings.themeRawValue(), expectedTheme);
    QCOMPARE(settings.textSizeRawValue(), expectedSize);
    // QCOMPARE compares doubles with a relative tolerance, so scales such as 1.1 need not agree to
    // the last bit.
    QCOMPARE(settings.textScale(), expectedScale);
}

// Covers both directions over one store: a write through the settings must land in it, and a
// change made to it directly must come back as a signal. The spies live through the whole test, so
// each count includes the earlier signals.
void tst_Appearance::settingsWriteAndFollowTheStore()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults")));
    AppearanceSettings settings(defaults);
    QSignalSpy theme(&settings, &AppearanceSettings::themeChanged);
    QSignalSpy size(&settings, &AppearanceSettings::textSizeChanged);

    settings.setThemeRawValue(QStringLiteral("Dark"));
    QCOMPARE(defaults.stringValue(QStringLiteral("appTheme")), QStringLiteral("Dark"));
    // Neither repeating the current value nor giving an unknown name may count as a change: the
    // spy stays at 1 and the theme stays dark.
    settings.setThemeRawValue(QStringLiteral("Dark"));
    settings.setThemeRawValue(QStringLiteral("Nonsense"));
    QCOMPARE(theme.count(), 1);
    QCOMPARE(settings.theme(), AppTheme::dark);

    // Another writer of the store (the settings window) is followed.
    defaults.setValue(QStringLiteral("catalogTextSize"), QStringLiteral("larger"));
    QCOMPARE(size.count(), 1);
    QCOMPARE(settings.textScale(), 1.1);
    // Losing the key is a change too. It is the second theme signal, after the one for Dark, and
    // the theme returns to system.
    defaults.remove(QStringLiteral("appTheme"));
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
    // An unknown name is treated as System, so the desktop decides and the result is dark.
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
    // The first argument is the desktop's darkness. The second stays true because false turns
    // reduced motion on, as reduceMotionFollowsTheDesktop() shows.
    desktop.set(desktopDark, true);
    AppearanceSettings settings(defaults);
    // The appearance is given pointers to the settings and the desktop, so it is declared after
    // both and destroyed before them.
    Appearance appearance(&settings, &desktop);
    QCOMPARE(appearance.isDark(), dark);
}

void tst_Appearance::paletteAndStylesFollowTheAppearance()
{
    // Declared first, so it is in place before the palette and the style are made and is destroyed
    // after them. The style takes no appearance as an argument, yet it follows this scope's
    // desktop.
    ScopedAppearance scoped;
    Palette palette(Appearance::shared());
    ActionStyle style;
    // The kind is chosen before the spy exists, so a signal from choosing it cannot enter the
    // count below.
    style.setKind(ActionStyle::Update);
    QSignalSpy paletteChanged(&palette, &Palette::changed);
    QSignalSpy styleChanged(&style, &ActionStyle::changed);
    QCOMPARE(palette.ink(), resolvedColor(ColorToken::ink, false));
    QCOMPARE(style.textColor(), resolvedColor(ColorToken::amberText, false));

    // System follows the desktop while it runs.
    scoped.desktop().set(true, true);
    QCOMPARE(paletteChanged.count(), 1);
    QCOMPARE(styleChanged.count(), 1);
    QCOMPARE(palette.ink(), resolvedColor(ColorToken::ink, true));
    QCOMPARE(style.textColor(), resolvedColor(ColorToken::amberText, true));

    // An explicit theme wins over the desktop.
    scoped.settings().setTheme(AppTheme::light);
    // Dark to light is the second change the palette reports; the first came from the desktop.
    QCOMPARE(paletteChanged.count(), 2);
    QCOMPARE(palette.backdropStart(), resolvedColor(ColorToken::backdropStart, false));
    // The desktop turns light while the theme is fixed at light. The outcome is the same, so the
    // count must stay at 2.
    scoped.desktop().set(false, true);
    QCOMPARE(paletteChanged.count(), 2);
}

void tst_Appearance::reduceMotionFollowsTheDesktop()
{
    ScopedAppearance scoped;
    Appearance& appearance = Appearance::shared();
    QSignalSpy changed(&appearance, &Appearance::reduceMotionChanged);
    QVERIFY(!appearance.reduceMotion());
    // The desktop stays light; false as the second argument is what switches reduced motion on,
    // with a single signal.
    scoped.desktop().set(false, false);
    QVERIFY(appearance.reduceMotion());
    QCOMPARE(changed.count(), 1);
}

// The last column names a colour family, which actionStyles() expands into its fill, stroke and
// text tokens.
void tst_Appearance::actionStyles_data()
{
    QTest::addColumn<CaskActionStyle>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QString>("colours");
    using S = CaskActionStyle;
    QTest::newRow("install") << S::install << "Install" << "arrow.down" << 10.5 << "accent";
    QTest::newRow("adopt") << S::adopt << "Adopt" << "tray.and.arrow.down" << 10.5 << "accent";
    QTest::newRow("update") << S::update << "Update" << "arrow.clockwise" << 10.5 << "amber";
    QTest::newRow("open") << S::open << "Open" << "play.fill" << 9.0 << "sage";
    QTest::newRow("installed") << S::installed << "Installed" << "circle.fill" << 6.5 << "sage";
    QTest::newRow("cleanup") << S::cleanup << "Clean Up" << "trash" << 10.5 << "amber";
}

void tst_Appearance::actionStyles()
{
    QFETCH(CaskActionStyle, style);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(double, pointSize);
    QFETCH(QString, colours);
    // Called on the spot with the row's family. Sage is the fall-through, so a name that is
    // neither accent nor amber is compared with the sage tokens.
    const auto triple = [](const QString& pair) -> std::array<ColorToken, 3> {
        if (pair == QLatin1String("accent"))
            return {ColorToken::accentFill, ColorToken::accentStroke, ColorToken::accentText};
        if (pair == QLatin1String("amber"))
            return {ColorToken::amberFill, ColorToken::amberStroke, ColorToken::amberText};
        return {ColorToken::sageFill, ColorToken::sageStroke, ColorToken::sageText};
    }(colours);

    const CaskActionStyleValues found = values(style);
    // The qualifier is needed because the fetched variable `title` hides the function of that
    // name.
    QCOMPARE(tarnova::title(style), title);
    QCOMPARE(found.symbolName, symbol);
    QCOMPARE(found.symbolPointSize, pointSize);
    QCOMPARE(found.fillColor, triple[0]);
    QCOMPARE(found.strokeColor, triple[1]);
    QCOMPARE(found.textColor, triple[2]);
    // The installed style's title comes from its dotted key, the others from their wording.
    QCOMPARE(found.titleKey, style == CaskActionStyle::installed ? QStringLiteral("cask.action.installed") : title);
}

void tst_Appearance::everyKeyTheDesignSystemShowsIsInTheTable()
{
    QStringList keys = {QStringLiteral("%lld"), QStringLiteral("Canceling…"), QStringLiteral("Cancel operation")};
    for (CaskActionStyle style : allCaskActionStyles)
        keys.append(values(style).titleKey);
    // A theme's raw value, the same text that is stored under "appTheme", is also looked up as a
    // text key, so renaming one affects both uses.
    for (AppTheme theme : allAppThemes)
        keys.append(rawValue(theme));
    for (const QString& key : keys)
        QVERIFY2(LocalizationTable::shared().entry(key), qPrintable(key));
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file
// instead of a header.
QTEST_MAIN(tst_Appearance)
#include "tst_Appearance.moc"
