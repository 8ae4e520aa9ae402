/*
 * Compares the design layer's colours, fonts, grid width, raw strings and scales with expected
 * values written out here. The table-driven checks come in pairs: a _data slot fills typed rows,
 * then QTest runs its partner once for each row. In the token tables the row tag is also the
 * expected token name, so tag, enumerator and table entry have to agree. The contrast checks layer
 * translucent tokens into the grounds a text may lie on and measure the ratio on the result. Font
 * registration lasts for the whole process, so slots that register fonts leave them in place for
 * later ones.
 */
#include "views/design/AppTheme.h"
#include "views/design/DesignTokens.h"
#include "views/design/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

// QTest carries row values in QVariants, so both enums need a metatype. The macro has to stand at
// global scope, where the using directive above lets it name them unqualified.
Q_DECLARE_METATYPE(ColorToken)
Q_DECLARE_METATYPE(FontToken)

class tst_DesignTokens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colorTokens_data();
    void colorTokens();
    void fixedTokensAndAliasesAgree();
    void textTokensReadOnEveryGround_data();
    void textTokensReadOnEveryGround();
    void defaultButtonTextReads();
    void fontTokens_data();
    void fontTokens();
    void bundledFontsSkipWhatIsMissingOrBroken();
    void catalogFontsFollowTheTextScale();
    void catalogGridWidth_data();
    void catalogGridWidth();
    void rawValues();

private:
    // Registered font files must outlive every later lookup.
    QTemporaryDir fontDir_;
};

namespace {

// Relates font points to pixels as points * dpi / 72: at 96 dpi, 9.45 points are 12.6 pixels. The
// screen exists only once the application object does, so call this from inside a running test.
double logicalDpi()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

// QColor::name() writes lower-case digits while the tables use capitals, hence the change of case.
// HexRgb leaves the alpha out, so colorTokens() has to compare that on its own.
QString hexOf(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace

void tst_DesignTokens::colorTokens_data()
{
    QTest::addColumn<ColorToken>("token");
    QTest::addColumn<QString>("light");
    QTest::addColumn<double>("lightAlpha");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<double>("darkAlpha");
    using T = ColorToken;
    // Taking the alphas as double lets a row write a plain 1. Streamed directly, that 1 would be
    // an int, and QTest rejects a value whose type differs from its column's.
    const auto row = [](const char* name, T token, const char* light, double lightAlpha, const char* dark,
                        double darkAlpha) {
        QTest::newRow(name) << token << QString::fromLatin1(light) << lightAlpha << QString::fromLatin1(dark) << darkAlpha;
    };
    // The nine fixed rows give one colour for both modes, and fixedTokensAndAliasesAgree() counts
    // on exactly nine tokens reporting isFixed().
    row("fixedCream", T::fixedCream, "#F6E9CB", 1, "#F6E9CB", 1);
    row("fixedInk", T::fixedInk, "#33304A", 1, "#33304A", 1);
    row("fixedInkAlias", T::fixedInkAlias, "#33304A", 1, "#33304A", 1);
    row("fixedTerracotta", T::fixedTerracotta, "#C8674A", 1, "#C8674A", 1);
    row("fixedTerracottaDeep", T::fixedTerracottaDeep, "#A94F36", 1, "#A94F36", 1);
    row("fixedSand", T::fixedSand, "#F0D59A", 1, "#F0D59A", 1);
    row("fixedSage", T::fixedSage, "#6FA287", 1, "#6FA287", 1);
    row("fixedAmber", T::fixedAmber, "#D99A4E", 1, "#D99A4E", 1);
    row("fixedLavender", T::fixedLavender, "#8D87A0", 1, "#8D87A0", 1);
    row("backdropStart", T::backdropStart, "#F2E2BD", 1, "#232030", 1);
    row("backdropMiddle", T::backdropMiddle, "#F8EED8", 1, "#2E2A40", 1);
    row("backdropEnd", T::backdropEnd, "#F3E6C6", 1, "#262234", 1);
    row("panelSurface", T::panelSurface, "#FDF6E4", 0.82, "#353147", 0.85);
    row("cardSurface", T::cardSurface, "#FDF6E4", 0.80, "#353147", 0.85);
    row("sheetSurface", T::sheetSurface, "#FDF6E4", 0.78, "#3A3450", 0.85);
    row("statusBarSurface", T::statusBarSurface, "#EFDCB2", 0.85, "#242132", 0.90);
    // The overlays stay white in both modes and change only in alpha, so the hex comparison alone
    // could not tell light from dark here.
    row("whiteOverlay50", T::whiteOverlay50, "#FFFFFF", 0.50, "#FFFFFF", 0.08);
    row("whiteOverlay55", T::whiteOverlay55, "#FFFFFF", 0.55, "#FFFFFF", 0.12);
    row("whiteOverlay75", T::whiteOverlay75, "#FFFFFF", 0.75, "#FFFFFF", 0.14);
    row("whiteOverlay90", T::whiteOverlay90, "#FFFFFF", 0.90, "#FFFFFF", 0.22);
    row("ink", T::ink, "#33304A", 1, "#F6E9CB", 1);
    row("inkMuted", T::inkMuted, "#564F42", 1, "#D3CFDD", 1);
    row("inkSoft", T::inkSoft, "#524C3E", 1, "#D7D3E1", 1);
    row("inkFaint", T::inkFaint, "#5B5038", 1, "#CECCD7", 1);
    row("inkFainter", T::inkFainter, "#5E5133", 1, "#CECBD7", 1);
    row("accent", T::accent, "#C8674A", 1, "#E0876A", 1);
    row("accentFill", T::accentFill, "#C8674A", 0.22, "#E0876A", 0.16);
    row("accentStroke", T::accentStroke, "#C8674A", 0.55, "#E0876A", 0.45);
    row("accentText", T::accentText, "#823E24", 1, "#F5C3B0", 1);
    row("accentFilled", T::accentFilled, "#A94F36", 1, "#E0876A", 1);
    row("amberFill", T::amberFill, "#D99A4E", 0.28, "#E2AB60", 0.18);
    row("amberStroke", T::amberStroke, "#D99A4E", 0.60, "#E2AB60", 0.50);
    row("amberText", T::amberText, "#704915", 1, "#EEC893", 1);
    row("sageFill", T::sageFill, "#6FA287", 0.25, "#6FA287", 0.20);
    row("sageStroke", T::sageStroke, "#6FA287", 0.60, "#6FA287", 0.50);
    row("sageText", T::sageText, "#325945", 1, "#B0D6C2", 1);
    row("surfaceSolid", T::surfaceSolid, "#FDF6E4", 1, "#2B2838", 1);
    // Repeats amberText's two colours. The alias check compares the tokens with each other, so a
    // new value for one has to go into both rows.
    row("badgeText", T::badgeText, "#704915", 1, "#EEC893", 1);
    row("backdropGlowTerracotta", T::backdropGlowTerracotta, "#C8674A", 0.23, "#C8674A", 0.14);
    row("backdropGlowAmber", T::backdropGlowAmber, "#D99A4E", 0.24, "#D99A4E", 0.11);
    row("backdropGlowSage", T::backdropGlowSage, "#6FA287", 0.21, "#6FA287", 0.10);
    row("halftoneDot", T::halftoneDot, "#33304A", 0.05, "#F6E9CB", 0.045);
    row("shadow", T::shadow, "#33304A", 0.10, "#000000", 0.28);
    row("shadowStrong", T::shadowStrong, "#33304A", 0.12, "#000000", 0.35);
}

void tst_DesignTokens::colorTokens()
{
    QFETCH(ColorToken, token);
    QFETCH(QString, light);
    QFETCH(double, lightAlpha);
    QFETCH(QString, dark);
    QFETCH(double, darkAlpha);

    // Catches a table entry that sits under the wrong enumerator even when its colours happen to
    // match, as they do for fixedInk and fixedInkAlias.
    QCOMPARE(QString::fromLatin1(colorTokenValue(token).name), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(hexOf(resolvedColor(token, false)), light);
    QCOMPARE(hexOf(resolvedColor(token, true)), dark);
    // QColor keeps alpha in 16 bits, so a value comes back slightly rounded and cannot be compared
    // exactly. The tolerance is still tight enough to notice 8-bit rounding: halftoneDot's dark
    // 0.045 would become 11/255, about 0.0431, and miss by 0.0019.
    QVERIFY(qAbs(resolvedColor(token, false).alphaF() - lightAlpha) < 0.001);
    QVERIFY(qAbs(resolvedColor(token, true).alphaF() - darkAlpha) < 0.001);
}

void tst_DesignTokens::fixedTokensAndAliasesAgree()
{
    int fixed = 0;
    // The cast relies on the enumerators running without gaps from 0 to colorTokenCount - 1.
    for (int i = 0; i < colorTokenCount; ++i)
        fixed += colorTokenValue(static_cast<ColorToken>(i)).isFixed() ? 1 : 0;
    // The same number as the rows in colorTokens_data(). A token added without a row would
    // otherwise go unnoticed, so raise this count and add the row together.
    QCOMPARE(colorTokenCount, 44);
    QCOMPARE(fixed, 9);
    // An alias has to follow its partner in both modes; agreeing in light alone would let the dark
    // colours drift apart.
    for (bool dark : {false, true}) {
        QCOMPARE(resolvedColor(ColorToken::fixedInkAlias, dark), resolvedColor(ColorToken::fixedInk, dark));
        QCOMPARE(resolvedColor(ColorToken::badgeText, dark), resolvedColor(ColorToken::amberText, dark));
    }
}

namespace {

// Every ground a text can sit on, named: the window's backdrop at its three
// stops and under each glow's full centre (the glows move with the window),
// each surface laid over that, and each pill or tinted fill on a surface.
QList<QPair<QString, QColor>> textGrounds(bool dark)
{
    using T = ColorToken;
    const auto token = [dark](T t) { return resolvedColor(t, dark); };
    const auto name = [](T t) { return QString::fromLatin1(colorTokenValue(t).name); };
    // Ends up with twelve points: three stops, each bare and under each of the three glows.
    QList<QPair<QString, QColor>> points;
    for (T stop : {T::backdropStart, T::backdropMiddle, T::backdropEnd}) {
        points.append({name(stop), token(stop)});
        for (T glow : {T::backdropGlowTerracotta, T::backdropGlowAmber, T::backdropGlowSage})
            points.append({name(glow) + QLatin1String(" over ") + name(stop), composited(token(glow), token(stop))});
    }
    // Each surface is listed with the fills that may lie on it. whiteOverlay50 appears in both
    // roles: directly on the backdrop, where only accentFill is laid over it, and as a fill on the
    // other four surfaces.
    const QList<QPair<T, QList<T>>> surfaces{
        {T::whiteOverlay50, {T::accentFill}},
        {T::panelSurface, {T::whiteOverlay50, T::accentFill, T::amberFill, T::sageFill}},
        {T::cardSurface, {T::whiteOverlay50, T::accentFill, T::amberFill, T::sageFill}},
        {T::sheetSurface, {T::whiteOverlay50, T::accentFill, T::amberFill, T::sageFill}},
        {T::statusBarSurface, {T::whiteOverlay50, T::accentFill, T::amberFill, T::sageFill}},
    };
    // surfaceSolid is opaque in both modes, so the backdrop cannot show through and it is listed
    // once instead of once for each point.
    QList<QPair<QString, QColor>> grounds{{name(T::surfaceSolid), token(T::surfaceSolid)}};
    // Each point yields 23 grounds: itself, five surfaces and seventeen fills on those surfaces.
    // With surfaceSolid that makes 12 * 23 + 1 = 277.
    for (const auto& [pointName, point] : points) {
        grounds.append({pointName, point});
        for (const auto& [surface, fills] : surfaces) {
            // The order of layers matters: the surface is blended onto the point first, and the
            // fill then goes over that result. Blending a fill straight onto the point would
            // measure a colour that lacks the surface beneath it.
            const QColor under = composited(token(surface), point);
            grounds.append({name(surface) + QLatin1String(" on ") + pointName, under});
            for (T fill : fills)
                grounds.append({name(fill) + QLatin1String(" on ") + name(surface) + QLatin1String(" on ") + pointName,
                                composited(token(fill), under)});
        }
    }
    return grounds;
}

} // namespace

void tst_DesignTokens::textTokensReadOnEveryGround_data()
{
    QTest::addColumn<ColorToken>("text");
    QTest::addColumn<bool>("dark");
    using T = ColorToken;
    // Nine text tokens in two modes make eighteen rows, and each row walks the whole list of
    // grounds. A new text colour is measured only once it is added here.
    for (T text : {T::ink, T::inkMuted, T::inkSoft, T::inkFaint, T::inkFainter, T::accentText, T::amberText,
                   T::sageText, T::badgeText})
        for (bool dark : {false, true})
            QTest::addRow("%s %s", colorTokenValue(text).name, dark ? "dark" : "light") << text << dark;
}

void tst_DesignTokens::textTokensReadOnEveryGround()
{
    QFETCH(ColorToken, text);
    QFETCH(bool, dark);
    const QColor ink = resolvedColor(text, dark);
    // QVERIFY2 leaves the function at the first ground that falls short, so a failure names one
    // ground and later ones may fail too. The layered name in the message tells which tokens to
    // look at.
    for (const auto& [ground, colour] : textGrounds(dark)) {
        const double ratio = contrastRatio(ink, colour);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1 on %2 (%3)")
                                              .arg(ratio, 0, 'f', 2)
                                              .arg(ground, colour.name())));
    }
}

void tst_DesignTokens::defaultButtonTextReads()
{
    // A default button (an alert's, the quit question's, a help page's
    // prominent one) is filled with accentFilled under surfaceSolid text.
    for (bool dark : {false, true}) {
        // The roles swap between modes: light text on a deep fill, then dark text on a paler one.
        // By the WCAG formula the light pair reaches about 5:1, while surfaceSolid on the plain
        // light accent would stay near 3.5:1, so the two accents are not interchangeable here.
        const double ratio = contrastRatio(resolvedColor(ColorToken::surfaceSolid, dark),
                                           resolvedColor(ColorToken::accentFilled, dark));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1 %2").arg(ratio, 0, 'f', 2).arg(dark ? "dark" : "light")));
    }
}

void tst_DesignTokens::fontTokens_data()
{
    QTest::addColumn<FontToken>("token");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("weight");
    using F = FontToken;
    // Held as int because the weight column is int; streaming the QFont enumerators themselves
    // would not match the column's type.
    const int heavy = QFont::ExtraBold, semibold = QFont::DemiBold, regular = QFont::Normal;
    const QString baloo = QStringLiteral("Baloo 2"), nunito = QStringLiteral("Nunito"),
                  mono = QStringLiteral("JetBrains Mono");
    QTest::newRow("baloo28Heavy") << F::baloo28Heavy << baloo << 28.0 << heavy;
    QTest::newRow("baloo16Heavy") << F::baloo16Heavy << baloo << 16.0 << heavy;
    QTest::newRow("baloo18Heavy") << F::baloo18Heavy << baloo << 18.0 << heavy;
    QTest::newRow("nunito13Heavy") << F::nunito13Heavy << nunito << 13.0 << heavy;
    QTest::newRow("nunito11_5Semibold") << F::nunito11_5Semibold << nunito << 11.5 << semibold;
    QTest::newRow("nunito12_5Semibold") << F::nunito12_5Semibold << nunito << 12.5 << semibold;
    QTest::newRow("nunito13Semibold") << F::nunito13Semibold << nunito << 13.0 << semibold;
    // Has the same family, size and weight as nunito13Heavy, so only the name comparison in
    // fontTokens() tells the two apart.
    QTest::newRow("nunito13HeavyAlt") << F::nunito13HeavyAlt << nunito << 13.0 << heavy;
    QTest::newRow("nunito11Semibold") << F::nunito11Semibold << nunito << 11.0 << semibold;
    QTest::newRow("nunito13SemiboldAlt") << F::nunito13SemiboldAlt << nunito << 13.0 << semibold;
    QTest::newRow("nunito12Heavy") << F::nunito12Heavy << nunito << 12.0 << heavy;
    QTest::newRow("nunito10Semibold") << F::nunito10Semibold << nunito << 10.0 << semibold;
    QTest::newRow("nunito9Semibold") << F::nunito9Semibold << nunito << 9.0 << semibold;
    QTest::newRow("nunito10Heavy") << F::nunito10Heavy << nunito << 10.0 << heavy;
    QTest::newRow("nunito9Heavy") << F::nunito9Heavy << nunito << 9.0 << heavy;
    QTest::newRow("mono10_5") << F::mono10_5 << mono << 10.5 << regular;
}

void tst_DesignTokens::fontTokens()
{
    QFETCH(FontToken, token);
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(int, weight);
    // Runs again for every row, so registration has to bear being repeated. It comes before
    // designFont() so that the matcher can already find the bundled families.
    registerBundledFonts();

    const FontTokenValue& value = fontTokenValue(token);
    QCOMPARE(QString::fromLatin1(value.name), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(value.family, family);
    QCOMPARE(value.size, size);
    QCOMPARE(static_cast<int>(value.weight), weight);

    // The registered files must be what the font matcher picks for the token.
    const QFont font = designFont(token);
    // QFont only repeats what was asked for; QFontInfo reports the font that was really matched,
    // so a silent substitute shows up here.
    const QFontInfo resolved(font);
    QCOMPARE(resolved.family(), family);
    QCOMPARE(resolved.weight(), weight);
    // QFontInfo gives whole pixels, so a size such as 11.5 can come back as 11 or 12.
    QVERIFY2(qAbs(resolved.pixelSize() - size) <= 1, qPrintable(QString::number(resolved.pixelSize())));
    QVERIFY(QFontDatabase::families().contains(family));
}

void tst_DesignTokens::bundledFontsSkipWhatIsMissingOrBroken()
{
    QTemporaryDir& dir = fontDir_;
    QFile broken(dir.filePath(QStringLiteral("Baloo2-Broken.ttf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    // Closing flushes the bytes, so the registration below meets a file with unusable content and
    // not an empty one.
    broken.close();
    QVERIFY(QFile::copy(QStringLiteral(":/tarnova/fonts/JetBrainsMono-Bold.ttf"),
                        dir.filePath(QStringLiteral("JetBrainsMono-Bold.ttf"))));

    // No Nunito file at all, an unreadable Baloo file: the mono file still registers.
    registerBundledFonts(dir.path());
    // A second pass over the same folder must leave the mono family available.
    registerBundledFonts(dir.path());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("JetBrains Mono")));
    // Nothing is compared afterwards: the call only has to return when the folder does not exist.
    registerBundledFonts(dir.filePath(QStringLiteral("missing")));
}

void tst_DesignTokens::catalogFontsFollowTheTextScale()
{
    Fonts fonts;
    // The count badge: JetBrains Mono 10.5 at scale 1.2 is 12.6 points of the design.
    const QFont badge = fonts.catalogFont(fonts.mono(), 10.5, QFont::Bold, 1.2);
    const QFontInfo resolved(badge);
    QCOMPARE(resolved.family(), QStringLiteral("JetBrains Mono"));
    QCOMPARE(resolved.weight(), static_cast<int>(QFont::Bold));
    // The font stores points, so the size is converted back to pixels before it is compared with
    // 10.5 * 1.2.
    QVERIFY(qAbs(badge.pointSizeF() * logicalDpi() / 72.0 - 12.6) < 0.001);
    // Tokens keep their size whatever the scale.
    QCOMPARE(fonts.nunito12Heavy().pointSizeF(), designFont(FontToken::nunito12Heavy).pointSizeF());
}

void tst_DesignTokens::catalogGridWidth_data()
{
    QTest::addColumn<double>("available");
    QTest::addColumn<double>("expected");
    // The expected widths give the rule away: 868 - 574 = 294 is one column plus one gap, and 574
    // - 294 = 280 is the widest column, leaving a gap of 14. At 514 two columns of 250 and a gap
    // use everything, and at 800 three columns take (800 - 28) / 3, about 257 each.
    QTest::newRow("negative") << -20.0 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("one column") << 263.0 << 263.0;
    QTest::newRow("two columns, all of it") << 514.0 << 514.0;
    QTest::newRow("two full columns") << 600.0 << 574.0;
    QTest::newRow("three columns") << 800.0 << 800.0;
    QTest::newRow("three full columns") << 900.0 << 868.0;
    QTest::newRow("four columns") << 1086.0 << 1086.0;
    // Four columns of 280 with three gaps would need 1162, so the limit of 1086 applies before the
    // columns reach their full width.
    QTest::newRow("capped") << 2000.0 << 1086.0;
}

void tst_DesignTokens::catalogGridWidth()
{
    QFETCH(double, available);
    QFETCH(double, expected);
    // Qualified because the slot of the same name hides the free function inside this class.
    QCOMPARE(tarnova::catalogGridWidth(available), expected);
}

void tst_DesignTokens::rawValues()
{
    QCOMPARE(rawValue(AppTheme::system), QStringLiteral("System"));
    QCOMPARE(rawValue(AppTheme::light), QStringLiteral("Light"));
    QCOMPARE(rawValue(AppTheme::dark), QStringLiteral("Dark"));
    QCOMPARE(appThemeFromRaw(u"Dark"), AppTheme::dark);
    // Matching is case-sensitive, and an unknown string gives no value instead of a default theme.
    QCOMPARE(appThemeFromRaw(u"dark"), std::nullopt);
    QCOMPARE(title(AppTheme::light), QStringLiteral("Light"));
    // No preview images are shipped yet: none is offered.
    QCOMPARE(previewImage(AppTheme::dark), QUrl());

    QCOMPARE(rawValue(CatalogTextSize::larger), QStringLiteral("larger"));
    QCOMPARE(catalogTextSizeFromRaw(u"largest"), CatalogTextSize::largest);
    QCOMPARE(catalogTextSizeFromRaw(u"huge"), std::nullopt);
    QCOMPARE(scale(CatalogTextSize::standard), 1.0);
    QCOMPARE(scale(CatalogTextSize::larger), 1.1);
    QCOMPARE(scale(CatalogTextSize::largest), 1.2);
}

// Fonts and the primary screen need a GUI application, so the guiless main used by other tests
// would not do.
QTEST_MAIN(tst_DesignTokens)
#include "tst_DesignTokens.moc"
