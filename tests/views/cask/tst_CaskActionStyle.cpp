/*
 * Checks the look of a cask's action styles and that the symbols and texts they name can be found.
 * One test changes the desktop through a ScopedAppearance and watches a live ActionStyle change
 * its colour. The others compare the fixed results of values() and title(), or walk
 * allCaskActionStyles, so that a style added to that list is looked up too.
 */
#include "SymbolFixture.h"
#include "ViewTestSupport.h"

#include "support/Localizable.h"
#include "views/cask/CaskActionStyle.h"
#include "views/design/Appearance.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

Q_DECLARE_METATYPE(CaskActionStyle)

class tst_CaskActionStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stylesFollowTheAppearance();
    void actionStyles_data();
    void actionStyles();
    void everySymbolTheStylesNameHasAFile_data();
    void everySymbolTheStylesNameHasAFile();
    void everyKeyTheCaskControlsShowIsInTheTable();
};

void tst_CaskActionStyle::stylesFollowTheAppearance()
{
    ScopedAppearance scoped;
    ActionStyle style;
    // Chosen before the spy is made, so only the desktop's change can be counted.
    style.setKind(ActionStyle::Update);
    QSignalSpy styleChanged(&style, &ActionStyle::changed);
    QCOMPARE(style.textColor(), resolvedColor(ColorToken::amberText, false));

    // System follows the desktop while it runs.
    scoped.desktop().set(true, true);
    // One change of the desktop must give exactly one signal, with the dark colour in place
    // afterwards.
    QCOMPARE(styleChanged.count(), 1);
    QCOMPARE(style.textColor(), resolvedColor(ColorToken::amberText, true));
}

void tst_CaskActionStyle::actionStyles_data()
{
    QTest::addColumn<CaskActionStyle>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("pointSize");
    // Holds a family name, not a colour: "amber" stands for the three tokens amberFill,
    // amberStroke and amberText, which actionStyles() compares one by one.
    QTest::addColumn<QString>("colours");
    using S = CaskActionStyle;
    QTest::newRow("install") << S::install << "Install" << "arrow.down" << 10.5 << "accent";
    QTest::newRow("adopt") << S::adopt << "Adopt" << "tray.and.arrow.down" << 10.5 << "accent";
    QTest::newRow("update") << S::update << "Update" << "arrow.clockwise" << 10.5 << "amber";
    QTest::newRow("open") << S::open << "Open" << "play.fill" << 9.0 << "sage";
    QTest::newRow("installed") << S::installed << "Installed" << "circle.fill" << 6.5 << "sage";
    QTest::newRow("cleanup") << S::cleanup << "Clean Up" << "trash" << 10.5 << "amber";
}

void tst_CaskActionStyle::actionStyles()
{
    QFETCH(CaskActionStyle, style);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(double, pointSize);
    QFETCH(QString, colours);
    // Runs at once on the row's family name; what is neither accent nor amber is taken as sage.
    const auto triple = [](const QString& pair) -> std::array<ColorToken, 3> {
        if (pair == QLatin1String("accent"))
            return {ColorToken::accentFill, ColorToken::accentStroke, ColorToken::accentText};
        if (pair == QLatin1String("amber"))
            return {ColorToken::amberFill, ColorToken::amberStroke, ColorToken::amberText};
        return {ColorToken::sageFill, ColorToken::sageStroke, ColorToken::sageText};
    }(colours);

    const CaskActionStyleValues found = values(style);
    // Qualified because the fetched `title` hides the function.
    QCOMPARE(tarnova::title(style), title);
    QCOMPARE(found.symbolName, symbol);
    QCOMPARE(found.symbolPointSize, pointSize);
    QCOMPARE(found.fillColor, triple[0]);
    QCOMPARE(found.strokeColor, triple[1]);
    QCOMPARE(found.textColor, triple[2]);
    // The installed style's title comes from its dotted key, the others from their wording.
    QCOMPARE(found.titleKey, style == CaskActionStyle::installed ? QStringLiteral("cask.action.installed") : title);
}

// The rows come from values() itself, with tags such as "style trash". qPrintable's buffer lasts
// until the end of the statement, which is enough because newRow copies the tag.
void tst_CaskActionStyle::everySymbolTheStylesNameHasAFile_data()
{
    QTest::addColumn<QString>("name");
    for (CaskActionStyle style : allCaskActionStyles)
        QTest::newRow(qPrintable(QStringLiteral("style ") + values(style).symbolName)) << values(style).symbolName;
}

void tst_CaskActionStyle::everySymbolTheStylesNameHasAFile()
{
    QFETCH(QString, name);
    // One symbol for each row, so a missing file fails under its own tag and the remaining symbols
    // are still checked.
    verifySymbolFile(name);
}

void tst_CaskActionStyle::everyKeyTheCaskControlsShowIsInTheTable()
{
    // These two texts are not title keys of a style, so they are listed by hand.
    QStringList keys = {QStringLiteral("Canceling…"), QStringLiteral("Cancel operation")};
    for (CaskActionStyle style : allCaskActionStyles)
        keys.append(values(style).titleKey);
    // QVERIFY2 leaves the method at the first key without an entry, and the message names that
    // key.
    for (const QString& key : keys)
        QVERIFY2(LocalizationTable::shared().entry(key), qPrintable(key));
}

QTEST_MAIN(tst_CaskActionStyle)
#include "tst_CaskActionStyle.moc"
