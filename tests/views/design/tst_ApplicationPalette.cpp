/*
 * Measures the contrast of text and ground colours in the application palette. The data slot
 * builds the palette once for light and once for dark and adds a row for each colour pair, and the
 * test slot computes each pair's ratio.
 */
#include "views/design/ApplicationPalette.h"
#include "views/design/DesignTokens.h"

#include <QtTest>

using namespace tarnova;

// The palette the platform's controls take: every text the menus and menu
// bar draw reads at 4.5:1 on its ground, light and dark, the highlighted
// item's included.
class tst_ApplicationPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuTextsReadOnTheirGrounds_data();
    void menuTextsReadOnTheirGrounds();
};

void tst_ApplicationPalette::menuTextsReadOnTheirGrounds_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("ground");
    using R = QPalette::ColorRole;
    for (const bool dark : {false, true}) {
        const QPalette palette = applicationPalette(dark);
        // Colours are read from the Active group, so the inactive and disabled ones play no part.
        const auto c = [&palette](R role) { return palette.color(QPalette::Active, role); };
        const auto pair = [dark](const char* what, const QColor& ink, const QColor& ground) {
            // The prefix keeps row names distinct between the two passes, as in "dark: a tooltip".
            QTest::addRow("%s: %s", dark ? "dark" : "light", what) << ink << ground;
        };
        pair("a menu's item", c(R::Text), c(R::Base));
        pair("a menu's highlighted item", c(R::HighlightedText), c(R::Highlight));
        pair("the menu bar's title", c(R::Text), c(R::Window));
        pair("a tooltip", c(R::ToolTipText), c(R::ToolTipBase));
    }
}

void tst_ApplicationPalette::menuTextsReadOnTheirGrounds()
{
    QFETCH(QColor, ink);
    QFETCH(QColor, ground);
    const double ratio = contrastRatio(ink, ground);
    // A failure prints the ratio and both colours.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1 (%2 on %3)").arg(ratio, 0, 'f', 2).arg(ink.name(), ground.name())));
}

QTEST_GUILESS_MAIN(tst_ApplicationPalette)
#include "tst_ApplicationPalette.moc"
