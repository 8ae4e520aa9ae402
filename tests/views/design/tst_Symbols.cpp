#include "SymbolFixture.h"

#include "views/design/Symbols.h"

#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

class tst_Symbols : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySymbolTheViewsNameHasAFile_data();
    void everySymbolTheViewsNameHasAFile();
    void unknownNamesHaveNone();
    void strokeKeepsItsWeightAtSmallSizes();
};

void tst_Symbols::everySymbolTheViewsNameHasAFile_data()
{
    QTest::addColumn<QString>("name");
    // The symbols named by the cask views, the maintenance and settings
    // pages, the help and setup views, the main window, and the categories.
    const char* names[] = {
        "arrow.clockwise", "arrow.down", "arrow.down.circle", "arrow.down.to.line", "arrow.right",
        "arrow.right.circle", "arrow.triangle.2.circlepath", "arrow.up.arrow.down", "arrow.up.circle",
        "books.vertical", "checkmark", "checkmark.circle", "checkmark.circle.fill", "chevron.down", "chevron.right",
        "circle", "circle.fill", "clock", "clock.badge.checkmark", "command", "chart.line.uptrend.xyaxis",
        "document.on.document", "ellipsis.circle", "exclamationmark.triangle", "folder", "gearshape", "hand.raised",
        "info.circle", "ladybug", "list.bullet", "lock", "macwindow", "magnifyingglass", "minus.circle", "paintbrush",
        "play.fill", "questionmark.circle", "shippingbox", "shippingbox.fill", "sparkles", "square.grid.2x2", "star",
        "stethoscope", "trash", "tray.and.arrow.down", "wrench.and.screwdriver", "xmark", "xmark.circle",
        "xmark.circle.fill",
        // Category icons of the built-in categories.
        "bubble.left.and.bubble.right", "camera", "checklist", "doc.richtext", "film", "gamecontroller", "globe",
        "graduationcap", "hammer", "icloud", "lock.shield", "music.note", "network", "paintpalette",
        "square.stack.3d.up", "textformat",
    };
    for (const char* name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Symbols::everySymbolTheViewsNameHasAFile()
{
    QFETCH(QString, name);
    verifySymbolFile(name);
}

void tst_Symbols::unknownNamesHaveNone()
{
    QCOMPARE(symbolFile(u"no.such.symbol"), std::nullopt);
    QCOMPARE(symbolFile(u""), std::nullopt);
}

void tst_Symbols::strokeKeepsItsWeightAtSmallSizes()
{
    // A bold symbol is drawn heavier than a regular one, and a small one
    // needs a wider stroke in the icon grid to stay visible.
    QVERIFY(SymbolIcon::strokeWidth(9, true) > SymbolIcon::strokeWidth(9, false));
    QVERIFY(SymbolIcon::strokeWidth(8, true) > SymbolIcon::strokeWidth(20, true));
    QCOMPARE(SymbolIcon::boxSide(8), 10.0);
}

QTEST_MAIN(tst_Symbols)
#include "tst_Symbols.moc"
