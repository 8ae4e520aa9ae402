/*
 * Sets up a TopBarState through its setters and checks the titles, help texts, symbols and flags
 * it derives from them. The Update All cases come from a table that Qt Test feeds row by row to
 * the test of the same name; the other tests build one state inline. The sort test follows a
 * choice from chooseSort to the recorded event and on to the signal, so it puts an analytics trail
 * and scoped defaults in place before it acts.
 */
#include "views/main/TopBarState.h"

#include "AnalyticsTrail.h"
#include "TestSupport.h"

#include "catalog/CaskAnalytics.h"
#include "support/CatalogVocabulary.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnova;
using namespace tarnova::test;

// The top bar's own decisions: the Update All pill, the greedy pill, the
// menu titles and rows, and the one event it sends.
class tst_TopBarState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void updateAllPill_data();
    void updateAllPill();
    void greedyPill();
    void menuTitlesAndRows();
    void sortRowReportsOnlyAChange();
};

void tst_TopBarState::updateAllPill_data()
{
    // Three inputs, then three expected results. Qt Test looks columns up by name at run time, so
    // a renamed or retyped column needs the same change in updateAllPill.
    QTest::addColumn<bool>("updatingAll");
    QTest::addColumn<bool>("updatingHomebrew");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("help");
    QTest::newRow("idle") << false << false << 3 << true << "Update All" << "Update All";
    // Title and help follow different flags: updatingAll changes the title, updatingHomebrew the
    // help. Either one alone disables the pill, even with 3 updates waiting.
    QTest::newRow("update all running: help stays") << true << false << 3 << false << "Updating…" << "Update All";
    QTest::newRow("Homebrew updating") << false << true << 3 << false << "Update All"
                                       << "Wait for the current action to finish.";
    QTest::newRow("both") << true << true << 3 << false << "Updating…" << "Wait for the current action to finish.";
    // Nothing to update: nothing to ask about.
    QTest::newRow("no updates") << false << false << 0 << false << "Update All" << "Update All";
}

void tst_TopBarState::updateAllPill()
{
    QFETCH(bool, updatingAll);
    QFETCH(bool, updatingHomebrew);
    QFETCH(int, count);
    QFETCH(bool, enabled);
    QFETCH(QString, title);
    QFETCH(QString, help);
    TopBarState state;
    state.setIsUpdatingAll(updatingAll);
    state.setIsUpdatingHomebrew(updatingHomebrew);
    state.setUpdateAllCount(count);
    QCOMPARE(state.updateAllEnabled(), enabled);
    QCOMPARE(state.updateAllTitle(), title);
    QCOMPARE(state.updateAllHelp(), help);
}

void tst_TopBarState::greedyPill()
{
    // A new state is not greedy, so the empty circle is checked before any setter runs.
    TopBarState state;
    QCOMPARE(state.greedySymbol(), QStringLiteral("circle"));
    state.setGreedyUpdates(true);
    QCOMPARE(state.greedySymbol(), QStringLiteral("checkmark.circle.fill"));
    // The confirmation names the count it would update.
    state.setUpdateAllCount(4);
    // Looks for the digit alone, which leaves the wording free to change; the full message is
    // printed if it is missing.
    QVERIFY2(state.updateAllMessage().contains(QStringLiteral("4")), qPrintable(state.updateAllMessage()));
}

void tst_TopBarState::menuTitlesAndRows()
{
    TopBarState state;
    // Sort and period cross this interface as plain ints, hence the casts. The window has no enum
    // here: its value is the number of days.
    state.setSortOption(static_cast<int>(SortOption::nameZA));
    state.setAnalyticsPeriod(static_cast<int>(AnalyticsPeriod::days90));
    state.setRecentWindow(60);
    QCOMPARE(state.sortTitle(), QStringLiteral("Name (Z→A)"));
    QCOMPARE(state.periodTitle(), QStringLiteral("90 Days"));
    QCOMPARE(state.windowTitle(), QStringLiteral("60 Days"));
    // Read out, each pill says what it chooses before its choice.
    QCOMPARE(state.sortAccessibleName(), QStringLiteral("Sort: Name (Z→A)"));
    QCOMPARE(state.periodAccessibleName(), QStringLiteral("Time range: 90 Days"));
    QCOMPARE(state.windowAccessibleName(), QStringLiteral("Time range: 60 Days"));
    // Keeps the order of the rows, so the comparisons below pin the order of the menus too. A row
    // without a title would give an empty string and fail.
    const auto titles = [](const QVariantList& rows) {
        QStringList list;
        for (const QVariant& row : rows)
            list.append(row.toMap().value(QStringLiteral("title")).toString());
        return list;
    };
    QCOMPARE(titles(TopBarState::periodRows()), (QStringList{"30 Days", "90 Days", "Year"}));
    QCOMPARE(titles(TopBarState::windowRows()), (QStringList{"30 Days", "60 Days", "90 Days"}));
    // Row 1 is "60 Days", and its value is the same 60 that setRecentWindow takes above.
    QCOMPARE(TopBarState::windowRows().at(1).toMap().value(QStringLiteral("value")).toInt(), 60);
}

void tst_TopBarState::sortRowReportsOnlyAChange()
{
    // Declared before the state, so both are destroyed after it and are in place for as long as it
    // exists.
    ScopedStandardDefaults defaults;
    AnalyticsTrail trail;
    TopBarState state;
    // The starting option is set before the spy exists, so the spy counts signals from chooseSort
    // alone.
    state.setSortOption(static_cast<int>(SortOption::mostPopular));
    QSignalSpy chosen(&state, &TopBarState::sortOptionChosen);

    // The current option: written back, nothing reported.
    state.chooseSort(static_cast<int>(SortOption::mostPopular));
    // The signal comes even for the option already chosen; the analytics event is what gets held
    // back.
    QCOMPARE(chosen.count(), 1);
    QVERIFY(trail.events(QStringLiteral("Filter.sortChanged")).isEmpty());

    // Another: reported once, by its English name, before it is handed on.
    QObject::connect(&state, &TopBarState::sortOptionChosen, [&] {
        // The lambda runs inside chooseSort, at the moment of the signal. Finding one event here
        // proves the order: had the signal gone first, the size would still be 0.
        QCOMPARE(trail.events(QStringLiteral("Filter.sortChanged")).size(), 1);
    });
    state.chooseSort(static_cast<int>(SortOption::nameAZ));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.last().first().toInt(), static_cast<int>(SortOption::nameAZ));
    const QList<QVariantMap> events = trail.events(QStringLiteral("Filter.sortChanged"));
    // Counted again after the call returns, to catch a second event sent after the signal.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().value(QStringLiteral("option")).toString(), QStringLiteral("Name (A→Z)"));
}

QTEST_GUILESS_MAIN(tst_TopBarState)
#include "tst_TopBarState.moc"
