/*
 * Checks plain functions that turn state into what a cask shows, with neither a window nor a
 * store. The menu tests build the items from a configuration and, one step earlier, derive that
 * configuration from a presentation. Menus are flattened to one string per item, so a table row
 * compares titles, order, enabled state and tooltips at once.
 */
#include "support/Localizable.h"
#include "views/cask/CaskIconLoader.h"
#include "views/cask/CaskRowMenu.h"

#include <QtTest>

using namespace tarnova;

// The "More actions" menu of a row, the adoption lines of the adoption page
// and the icon's placeholder.
class tst_CaskRowMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menu_data();
    void menu();
    void busyFollowsTheOperationAndHomebrewUpdates();
    void adoptionLines();
    void iconContent_data();
    void iconContent();
};

namespace {

// "Title" with "(off: tooltip)" or "(tooltip)"; "—" for a separator.
QStringList describe(const QList<CaskRowMenuItem>& items)
{
    QStringList words;
    for (const CaskRowMenuItem& item : items) {
        if (item.kind == CaskRowMenuItem::Kind::separator) {
            words.append(QStringLiteral("—"));
            continue;
        }
        QString word = item.title;
        if (!item.enabled)
            word += QStringLiteral(" (off: ") + item.tooltip + QLatin1Char(')');
        else if (!item.tooltip.isEmpty())
            word += QStringLiteral(" (") + item.tooltip + QLatin1Char(')');
        words.append(word);
    }
    return words;
}

} // namespace

// Lets the type serve as a test column. The macro has to stand outside any namespace and before
// the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(CaskUninstallAvailability)

void tst_CaskRowMenu::menu_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<CaskUninstallAvailability>("uninstall");
    QTest::addColumn<QStringList>("items");
    const QString waiting = QStringLiteral("Wait for the current action to finish.");
    const auto unavailable = CaskUninstallAvailability::unavailable(QStringLiteral("Not here."));
    QTest::newRow("no update, can uninstall") << false << false << CaskUninstallAvailability::available()
                                              << QStringList{"Info", "—", "Uninstall"};
    // The separator belongs to the uninstall item and goes with it, so the menu does not end on a
    // bare line.
    QTest::newRow("not applicable: no separator, no uninstall")
        << true << false << CaskUninstallAvailability::notApplicable() << QStringList{"Info", "Update"};
    QTest::newRow("unavailable, idle") << false << false << unavailable
                                       << QStringList{"Info", "—", "Uninstall (off: Not here.)"};
    // Being unavailable outranks being busy: waiting would not make the uninstall possible, so its
    // own reason stays while Update is told to wait.
    QTest::newRow("unavailable, busy: the reason still") << true << true << unavailable
                                                         << QStringList{"Info", "Update (off: " + waiting + ")", "—",
                                                                        "Uninstall (off: Not here.)"};
    QTest::newRow("busy: update and uninstall wait")
        << true << true << CaskUninstallAvailability::available()
        << QStringList{"Info", "Update (off: " + waiting + ")", "—", "Uninstall (off: " + waiting + ")"};
}

void tst_CaskRowMenu::menu()
{
    QFETCH(bool, update);
    QFETCH(bool, busy);
    QFETCH(CaskUninstallAvailability, uninstall);
    QFETCH(QStringList, items);
    const QList<CaskRowMenuItem> made = caskRowMenuItems({update, busy, uninstall});
    QCOMPARE(describe(made), items);
    QCOMPARE(made.first().symbolName, QStringLiteral("info.circle"));
    // The last item is Update when there is no uninstall entry, and Uninstall otherwise. The table
    // has no row with neither of them; such a row would need a third case here.
    QCOMPARE(made.last().symbolName, update && uninstall == CaskUninstallAvailability::notApplicable()
                                         ? QStringLiteral("arrow.clockwise")
                                         : QStringLiteral("trash"));
}

void tst_CaskRowMenu::busyFollowsTheOperationAndHomebrewUpdates()
{
    CaskActionPresentation presentation;
    presentation.localState.hasAvailableUpdate = true;
    QVERIFY(!CaskRowMenuConfiguration::from(presentation).isBusy);
    QVERIFY(CaskRowMenuConfiguration::from(presentation).showsUpdate);
    // The same presentation is changed step by step. A queued operation makes it busy and a failed
    // one does not. The failed state is still set in the last step, so the Homebrew flag alone
    // causes that result.
    presentation.operationState = CaskOperationState::queued(CaskAction::updating);
    QVERIFY(CaskRowMenuConfiguration::from(presentation).isBusy);
    CaskOperationFailure failure;
    presentation.operationState = CaskOperationState::failed(failure);
    QVERIFY(!CaskRowMenuConfiguration::from(presentation).isBusy);
    // A Homebrew update holds an idle cask back as well.
    presentation.isHomebrewMutationBlocked = true;
    QVERIFY(CaskRowMenuConfiguration::from(presentation).isBusy);
}

void tst_CaskRowMenu::adoptionLines()
{
    Cask cask;
    cask.token = QStringLiteral("acme");
    CaskLocalState state;
    // Lines need both an adoption plan and a true third argument; either one missing gives an
    // empty optional.
    QVERIFY(!caskAdoptionLines(cask, state, true));
    state.adoptionPlan = CaskAdoptionPlan::make(CaskAdoptionArtifact::applicationBundle, QStringLiteral("3.0"),
                                                QStringLiteral("2.5"), std::nullopt);
    QVERIFY(!caskAdoptionLines(cask, state, false));
    QCOMPARE(caskAdoptionLines(cask, state, true),
             (CaskAdoptionLines{QStringLiteral("Cask: acme"), QStringLiteral("Installed: 3.0"),
                                QStringLiteral("Homebrew: 2.5 (older)")}));
    // With no installed version there is nothing to compare 2.5 with, so the older note
    // disappears. With 3.0 installed it was there, because 2.5 is lower.
    state.adoptionPlan = CaskAdoptionPlan::make(CaskAdoptionArtifact::applicationBundle, std::nullopt,
                                                QStringLiteral("2.5"), std::nullopt);
    QCOMPARE(caskAdoptionLines(cask, state, true)->installed, QStringLiteral("Installed: Unknown"));
    QCOMPARE(caskAdoptionLines(cask, state, true)->homebrew, QStringLiteral("Homebrew: 2.5"));
}

void tst_CaskRowMenu::iconContent_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<CaskIconContent>("content");
    using C = CaskIconContent;
    // The rows fix an order: an image comes first, then the command line kind, whether resolved or
    // not. With neither of these, resolved chooses between loading and generic.
    QTest::newRow("an image wins") << true << true << false << C::image;
    QTest::newRow("command line, from the start") << false << true << false << C::commandLine;
    QTest::newRow("command line, none found") << false << true << true << C::commandLine;
    QTest::newRow("loading") << false << false << false << C::loading;
    QTest::newRow("none found") << false << false << true << C::generic;
}

void tst_CaskRowMenu::iconContent()
{
    QFETCH(bool, image);
    QFETCH(bool, commandLine);
    QFETCH(bool, resolved);
    QFETCH(CaskIconContent, content);
    QCOMPARE(caskIconContent(image, commandLine, resolved), content);
}

QTEST_MAIN(tst_CaskRowMenu)
#include "tst_CaskRowMenu.moc"
