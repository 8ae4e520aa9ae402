#include "views/design/DesignTokens.h"
#include "views/design/DialogPalette.h"

#include <QtTest>

using namespace tarnova;

// The palettes a file dialog is drawn with: every text the dialog's style
// draws, on every ground it draws that text on, reads at 4.5:1, light and dark.
class tst_DialogPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTextReadsOnItsGround_data();
    void everyTextReadsOnItsGround();
};

namespace {

// What the style's Color.blend paints: `from` with `share` of `to` in it.
QColor blend(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](float a, float b) { return float(a * (1 - share) + b * share); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

} // namespace

void tst_DialogPalette::everyTextReadsOnItsGround_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("ground");
    using R = QPalette::ColorRole;
    for (const bool dark : {false, true}) {
        const DialogPalettes palettes = dialogPalettes(dark);
        const auto pair = [dark](const char* what, const QColor& ink, const QColor& ground) {
            QTest::addRow("%s: %s", dark ? "dark" : "light", what) << ink << ground;
        };
        const auto c = [](const QPalette& palette, R role) { return palette.color(QPalette::Active, role); };
        const QPalette& d = palettes.dialog;
        pair("title and footer labels on their band", c(d, R::WindowText), c(d, R::Light));
        pair("labels on the dialog", c(d, R::WindowText), c(d, R::Window));
        pair("a row's name and details", c(d, R::Text), c(d, R::Window));
        pair("the chosen row", c(d, R::HighlightedText), blend(c(d, R::Light), c(d, R::Highlight), 0.15));
        pair("the chosen row, pressed", c(d, R::HighlightedText), blend(c(d, R::Midlight), c(d, R::Highlight), 0.15));
        pair("a pressed row", c(d, R::Text), c(d, R::Midlight));
        pair("a button", c(d, R::ButtonText), c(d, R::Button));
        // Fusion darkens a pressed button's colour by a tenth, and its gradient by a little more.
        pair("a pressed button", c(d, R::ButtonText), c(d, R::Button).darker(115));
        // The path bar lies on the base colour.
        pair("the path bar's folders", c(d, R::ButtonText), c(d, R::Base));
        pair("the path bar's separators", c(palettes.pathBar, R::Button), c(d, R::Base));
        const QPalette& f = palettes.field;
        pair("a field's text", c(f, R::Text), c(f, R::Base));
        pair("a field's placeholder", c(f, R::PlaceholderText), c(f, R::Base));
        pair("a field's selected text", c(f, R::HighlightedText), c(f, R::Highlight));
        pair("the drop-down's choice", c(f, R::ButtonText), c(f, R::Button));
        pair("the drop-down's highlighted choice", c(f, R::HighlightedText), c(f, R::Highlight));
    }
}

void tst_DialogPalette::everyTextReadsOnItsGround()
{
    QFETCH(QColor, ink);
    QFETCH(QColor, ground);
    const double ratio = contrastRatio(ink, ground);
    QVERIFY2(ratio >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), ground.name()).arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(tst_DialogPalette)
#include "tst_DialogPalette.moc"
