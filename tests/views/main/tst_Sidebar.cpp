/*
 * Tests the sidebar on two levels. The plain functions get fixed input, often from a _data table,
 * and their results are compared as whole values or lists. SidebarModel is built on a UserDefaults
 * file in a temporary directory and driven through setCategories, setCounts, setSelection, select
 * and writes to the default, while signal spies record what it announces. Both levels take their
 * categories from categories() and compare row lists in the text form of describe(). Qt Test runs
 * a _data slot before the slot of the same name, so column names and types must match the QFETCH
 * lines there.
 */
#include "views/main/SidebarModel.h"

#include "support/Localizable.h"
#include "support/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnova;

// The sidebar's rows and what follows turning Adopt Apps off.
class tst_Sidebar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trailingElement_data();
    void trailingElement();
    void rowsInOrder_data();
    void rowsInOrder();
    void pageAfterTurningAdoptAppsOff_data();
    void pageAfterTurningAdoptAppsOff();
    void modelFollowsTheDefaultAndItsRows();
    void rowsComeAndGoWhereTheyChange_data();
    void rowsComeAndGoWhereTheyChange();
    void arrowKeysStepAlongTheRows_data();
    void arrowKeysStepAlongTheRows();
    void arrowKeysLeaveOtherPlacesAlone();
    void aSectionsFirstRowShowsItsCaption();
};

namespace {

// Tests depend on the order as well as the ids: the renamed case changes index 1, mid(0, 2) drops
// Other, and the arrow key cases take Games as the first category and Other as the last row of the
// sidebar.
QList<SortedCategory> categories()
{
    return {{QStringLiteral("games"), {QStringLiteral("Games"), QStringLiteral("gamecontroller")}},
            {QStringLiteral("video"), {QStringLiteral("Video"), QStringLiteral("film")}},
            {QStringLiteral("other"), {QStringLiteral("Other"), QStringLiteral("square.grid.2x2")}}};
}

// A row as "title symbol [badge n | count n]", a caption as "— TITLE".
QStringList describe(const QList<SidebarEntry>& entries)
{
    QStringList lines;
    for (const SidebarEntry& entry : entries) {
        if (entry.kind == SidebarEntry::Kind::caption) {
            // A caption's line ends here, so a symbol or a count set on a caption entry would not
            // show up in a comparison.
            lines.append(QStringLiteral("— ") + entry.title);
            continue;
        }
        QString line = entry.title + QLatin1Char(' ') + entry.symbol;
        // The choice is left to sidebarTrailing instead of being worked out from the counts here,
        // so the expected lines also cover that rule: an entry with badge 0 and count 0 prints as
        // title and symbol alone.
        switch (sidebarTrailing(entry.badgeCount, entry.plainCount)) {
        case SidebarTrailing::badge: line += QStringLiteral(" badge %1").arg(entry.badgeCount); break;
        // The dereference relies on sidebarTrailing answering plainCount just when there is a
        // count, which the "no count" row of trailingElement_data checks.
        case SidebarTrailing::plainCount: line += QStringLiteral(" count %1").arg(*entry.plainCount); break;
        case SidebarTrailing::none: break;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

void tst_Sidebar::trailingElement_data()
{
    // Qt Test compares the type of each streamed value with its column's type at run time, hence
    // the explicit qint64 and std::optional around plain numbers.
    QTest::addColumn<qint64>("badge");
    QTest::addColumn<std::optional<qint64>>("plain");
    QTest::addColumn<SidebarTrailing>("trailing");
    QTest::newRow("badge") << qint64(3) << std::optional<qint64>() << SidebarTrailing::badge;
    QTest::newRow("badge wins over a count") << qint64(1) << std::optional<qint64>(12) << SidebarTrailing::badge;
    QTest::newRow("count") << qint64(0) << std::optional<qint64>(12) << SidebarTrailing::plainCount;
    // Zero is treated like an absent number: an optional that holds 0 still gives none. The next
    // row asks the same of negative numbers, for badge and count alike.
    QTest::newRow("zero count") << qint64(0) << std::optional<qint64>(0) << SidebarTrailing::none;
    QTest::newRow("negative count") << qint64(-2) << std::optional<qint64>(-1) << SidebarTrailing::none;
    QTest::newRow("no count") << qint64(0) << std::optional<qint64>() << SidebarTrailing::none;
}

void tst_Sidebar::trailingElement()
{
    QFETCH(qint64, badge);
    QFETCH(std::optional<qint64>, plain);
    QFETCH(SidebarTrailing, trailing);
    QCOMPARE(sidebarTrailing(badge, plain), trailing);
}

void tst_Sidebar::rowsInOrder_data()
{
    QTest::addColumn<bool>("showAdoptApps");
    QTest::addColumn<SidebarCounts>("counts");
    QTest::addColumn<QStringList>("rows");
    // Captions and rows that are the same in both cases are kept in head and tail. What differs
    // lies between them, in the library rows, and after them, in the category rows.
    const QStringList head{QStringLiteral("— DISCOVER"),
                           QStringLiteral("Browse square.grid.2x2"),
                           QStringLiteral("Featured star"),
                           QStringLiteral("Top Charts chart.line.uptrend.xyaxis"),
                           QStringLiteral("Recently Added clock.badge.checkmark"),
                           QStringLiteral("— LIBRARY")};
    const QStringList tail{QStringLiteral("— MANAGE"),
                           QStringLiteral("Shelf Setup books.vertical"),
                           QStringLiteral("— MAINTENANCE"),
                           QStringLiteral("Maintenance stethoscope"),
                           QStringLiteral("— CATEGORIES")};
    // The first three counts are updates, installed and adoptable apps: 3 becomes the badge on
    // Updates, 12 the count on Installed and 2 the count on Adopt Apps. Category counts are looked
    // up by id, so Games shows 4, while Video with 0 and Other with no entry both show nothing.
    QTest::newRow("counts shown") << true
                                  << SidebarCounts{3, 12, 2, {{QStringLiteral("games"), 4}, {QStringLiteral("video"), 0}}}
                                  << head + QStringList{QStringLiteral("Installed arrow.down.to.line count 12"),
                                                        QStringLiteral("Updates arrow.triangle.2.circlepath badge 3"),
                                                        QStringLiteral("Adopt Apps tray.and.arrow.down count 2")}
                                         + tail
                                         + QStringList{QStringLiteral("Games gamecontroller count 4"),
                                                       QStringLiteral("Video film"),
                                                       QStringLiteral("Other square.grid.2x2")};
    // Counts left at their defaults give no trailing text anywhere, and with Adopt Apps off its
    // row is missing altogether, so Updates is followed directly by the MANAGE caption.
    QTest::newRow("nothing installed, Adopt Apps off")
        << false << SidebarCounts{}
        << head + QStringList{QStringLiteral("Installed arrow.down.to.line"),
                              QStringLiteral("Updates arrow.triangle.2.circlepath")}
               + tail
               + QStringList{QStringLiteral("Games gamecontroller"), QStringLiteral("Video film"),
                             QStringLiteral("Other square.grid.2x2")};
}

void tst_Sidebar::rowsInOrder()
{
    QFETCH(bool, showAdoptApps);
    QFETCH(SidebarCounts, counts);
    QFETCH(QStringList, rows);
    // Supplies the titles the expected lines use for these four keys; sidebar.health is the key
    // behind the Maintenance row. The object is named and declared first so that it is still in
    // scope while sidebarEntries builds its list.
    const LocalizationTable::Override table({{QStringLiteral("sidebar.installed"), QStringLiteral("Installed")},
                                             {QStringLiteral("sidebar.updates"), QStringLiteral("Updates")},
                                             {QStringLiteral("sidebar.shelfSetup"), QStringLiteral("Shelf Setup")},
                                             {QStringLiteral("sidebar.health"), QStringLiteral("Maintenance")}});
    QCOMPARE(describe(sidebarEntries(counts, showAdoptApps, categories())), rows);
}

void tst_Sidebar::pageAfterTurningAdoptAppsOff_data()
{
    QTest::addColumn<bool>("showAdoptApps");
    QTest::addColumn<SidebarSelection>("page");
    // A value is the page to move to; an empty optional means the current page stays.
    QTest::addColumn<std::optional<SidebarSelection>>("next");
    const SidebarSelection adopt = SidebarSelection::library(LibraryItem::adopt);
    QTest::newRow("off while on Adopt Apps: Installed")
        << false << adopt << std::optional(SidebarSelection::library(LibraryItem::installed));
    QTest::newRow("off elsewhere: unchanged")
        << false << SidebarSelection::library(LibraryItem::updates) << std::optional<SidebarSelection>();
    QTest::newRow("on: unchanged") << true << adopt << std::optional<SidebarSelection>();
}

void tst_Sidebar::pageAfterTurningAdoptAppsOff()
{
    QFETCH(bool, showAdoptApps);
    QFETCH(SidebarSelection, page);
    QFETCH(std::optional<SidebarSelection>, next);
    QCOMPARE(pageAfterShowAdoptAppsChange(showAdoptApps, page), next);
}

void tst_Sidebar::modelFollowsTheDefaultAndItsRows()
{
    // Declared before defaults so that it is destroyed after it: the directory has to exist as
    // long as the store that keeps its file there.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.cbor")));
    QList<SidebarSelection> selected;
    // The callback records the page and does not hand it back to the model through setSelection.
    // It captures selected by reference, so that list must be declared before the model and
    // outlive it.
    SidebarModel model(defaults, [&](const SidebarSelection& page) { selected.append(page); });
    model.setCategories(categories());
    // Finds a row by the page id the model reports, since row numbers after Adopt Apps shift when
    // its row goes. The result -1 also serves as the check that a page has no row.
    const auto rowOf = [&](const SidebarSelection& page) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row), SidebarModel::PageRole).toString() == page.id())
                return row;
        }
        return -1;
    };
    const SidebarSelection adopt = SidebarSelection::library(LibraryItem::adopt);
    // Nothing has been written to the fresh defaults file yet, so this pins the starting state:
    // Adopt Apps is on and has its row.
    QVERIFY(model.showAdoptApps());
    QVERIFY(rowOf(adopt) >= 0);

    // A press selects its page, also the one shown; only the page's row is drawn selected.
    model.setSelection(SidebarSelection::category(QStringLiteral("video")));
    // Neither press changes what the model draws as selected, because the callback doesn't call
    // setSelection. Video was set before and stays selected after the press on Games, while both
    // presses reach the callback, including the one on the page already shown.
    model.select(SidebarSelection::category(QStringLiteral("games")).id());
    model.select(SidebarSelection::category(QStringLiteral("video")).id());
    QCOMPARE(selected, (QList<SidebarSelection>{SidebarSelection::category(QStringLiteral("games")),
                                                SidebarSelection::category(QStringLiteral("video"))}));
    QVERIFY(model.data(model.index(rowOf(SidebarSelection::category(QStringLiteral("video")))), SidebarModel::SelectedRole).toBool());
    QVERIFY(!model.data(model.index(rowOf(SidebarSelection::category(QStringLiteral("games")))), SidebarModel::SelectedRole).toBool());

    // Counts change in place, without a reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The 3 is the updates count, which turns the trailing element of the Updates row into a
    // badge. The whole call is to be announced by one dataChanged.
    model.setCounts({3, 0, 0, {}});
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.data(model.index(rowOf(SidebarSelection::library(LibraryItem::updates))), SidebarModel::TrailingRole),
             QVariant(QStringLiteral("badge")));

    // Turning the default off while Adopt Apps shows takes the row away and moves to Installed.
    selected.clear();
    // Adopt Apps must be the selected page before the default changes, since turning it off moves
    // to another page just in that case. The single entry expected below also shows that
    // setSelection itself doesn't reach the callback.
    model.setSelection(adopt);
    // The checks follow without a turn of the event loop, so the model has to drop the row and
    // report the new page before setValue returns.
    defaults.setValue(SidebarModel::showAdoptAppsKey, false);
    QCOMPARE(rowOf(adopt), -1);
    QCOMPARE(selected, QList<SidebarSelection>{SidebarSelection::library(LibraryItem::installed)});
    // Turning it on again changes no page.
    defaults.setValue(SidebarModel::showAdoptAppsKey, true);
    QVERIFY(rowOf(adopt) >= 0);
    // The one entry is still Installed from the step before; the row is back, but the selection
    // isn't moved back to Adopt Apps.
    QCOMPARE(selected.size(), 1);
}

void tst_Sidebar::rowsComeAndGoWhereTheyChange_data()
{
    QTest::addColumn<QList<SortedCategory>>("categoriesBefore");
    QTest::addColumn<bool>("adoptBefore");
    QTest::addColumn<QList<SortedCategory>>("categoriesAfter");
    QTest::addColumn<bool>("adoptAfter");
    // These two columns count rows, not signals, so three categories may arrive as one range or as
    // three.
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    const QList<SortedCategory> none;
    const QList<SortedCategory> all = categories();
    QList<SortedCategory> renamed = all;
    // The id stays as it was and just the shown name differs, so the model is expected to keep the
    // row and change its title in place: 0 inserted, 0 removed.
    renamed[1].definition.displayName = QStringLiteral("Films");
    // Three rows arrive for three categories, so the CATEGORIES caption isn't one of them: it is
    // in the list even while there are no categories.
    QTest::newRow("categories arrive") << none << true << all << true << 3 << 0;
    QTest::newRow("categories go") << all << true << none << true << 0 << 3;
    QTest::newRow("one category fewer") << all << true << all.mid(0, 2) << true << 0 << 1;
    // Other comes after the gap and must stay where it is in the model. Taking out Video and Other
    // and putting Other back would end with the same rows but count 2 removed and 1 inserted.
    QTest::newRow("one in the middle fewer") << all << true << QList<SortedCategory>{all[0], all[2]} << true << 0 << 1;
    QTest::newRow("a category renamed") << all << true << renamed << true << 0 << 0;
    QTest::newRow("Adopt Apps off") << all << true << all << false << 0 << 1;
    QTest::newRow("Adopt Apps on") << all << false << all << true << 1 << 0;
    // Two separate changes add up here: 3 rows from setCategories and 1 from the default, 4 in
    // all.
    QTest::newRow("Adopt Apps on and categories arrive") << none << false << all << true << 4 << 0;
}

void tst_Sidebar::rowsComeAndGoWhereTheyChange()
{
    QFETCH(QList<SortedCategory>, categoriesBefore);
    QFETCH(bool, adoptBefore);
    QFETCH(QList<SortedCategory>, categoriesAfter);
    QFETCH(bool, adoptAfter);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.cbor")));
    // The default and the categories get their "before" values ahead of the spies and connections
    // below, so that building the starting rows isn't counted.
    defaults.setValue(SidebarModel::showAdoptAppsKey, adoptBefore);
    SidebarModel model(defaults, [](const SidebarSelection&) {});
    model.setCategories(categoriesBefore);
    // Every signal consistent with the rows the model reports.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    int rowsInserted = 0;
    int rowsRemoved = 0;
    // first and last are both part of the range, hence the + 1: Games, Video and Other arriving as
    // rows 14 to 16 give 16 - 14 + 1 = 3.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) { rowsInserted += last - first + 1; });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) { rowsRemoved += last - first + 1; });

    // Where a case changes one of the two inputs, the other call passes the value already in place
    // and must move no rows.
    model.setCategories(categoriesAfter);
    defaults.setValue(SidebarModel::showAdoptAppsKey, adoptAfter);

    // A reset would also lead to the right final rows, so it has to be ruled out separately from
    // the comparison at the end.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(rowsInserted, inserted);
    QCOMPARE(rowsRemoved, removed);
    // Rebuilds the entries from what the model hands out through its roles, to see that the rows
    // it reports match a list built afresh from the "after" values.
    QList<SidebarEntry> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        SidebarEntry entry;
        entry.kind = model.data(at, SidebarModel::KindRole).toString() == u"caption" ? SidebarEntry::Kind::caption
                                                                                     : SidebarEntry::Kind::row;
        entry.title = model.data(at, SidebarModel::TitleRole).toString();
        entry.symbol = model.data(at, SidebarModel::SymbolRole).toString();
        rows.append(entry);
    }
    // Titles come from the same lookup on both sides, so no table override is needed. The loop
    // then cuts each expected entry down to kind, title and symbol, the fields read back from the
    // model above.
    QList<SidebarEntry> expected = sidebarEntries({}, adoptAfter, categoriesAfter);
    for (SidebarEntry& entry : expected)
        entry = SidebarEntry{entry.kind, entry.title, entry.symbol, std::nullopt, 0, std::nullopt};
    QCOMPARE(describe(rows), describe(expected));
}

void tst_Sidebar::arrowKeysStepAlongTheRows_data()
{
    QTest::addColumn<bool>("showAdoptApps");
    QTest::addColumn<SidebarSelection>("from");
    QTest::addColumn<int>("step");
    // None: the focus stays where it is.
    QTest::addColumn<std::optional<SidebarSelection>>("to");
    const auto discover = [](DiscoverItem item) { return SidebarSelection::discover(item); };
    const auto library = [](LibraryItem item) { return SidebarSelection::library(item); };
    const auto games = SidebarSelection::category(QStringLiteral("games"));
    const auto other = SidebarSelection::category(QStringLiteral("other"));
    QTest::newRow("Down to the next row") << true << discover(DiscoverItem::featured) << 1
                                          << std::optional(discover(DiscoverItem::topCharts));
    QTest::newRow("Up to the previous row") << true << discover(DiscoverItem::featured) << -1
                                            << std::optional(discover(DiscoverItem::browse));
    // The LIBRARY caption lies between the two, so a step of 1 moves two places, from index 4 to
    // index 6. In the case after it, Up from Games goes from 14 to 12 over the CATEGORIES caption.
    QTest::newRow("Down past a caption") << true << discover(DiscoverItem::recentlyAdded) << 1
                                         << std::optional(library(LibraryItem::installed));
    QTest::newRow("Up past a caption") << true << games << -1 << std::optional(SidebarSelection::maintenance());
    QTest::newRow("Down past Adopt Apps' place while it is off")
        << false << library(LibraryItem::updates) << 1 << std::optional(SidebarSelection::shelfSetup());
    // Browse is at index 1 with the DISCOVER caption above it at 0. As there is no row further up,
    // the focus stays on Browse and doesn't land on the caption.
    QTest::newRow("Up at the first row") << true << discover(DiscoverItem::browse) << -1
                                         << std::optional<SidebarSelection>();
    QTest::newRow("Down at the last row") << true << other << 1 << std::optional<SidebarSelection>();
}

void tst_Sidebar::arrowKeysStepAlongTheRows()
{
    QFETCH(bool, showAdoptApps);
    QFETCH(SidebarSelection, from);
    QFETCH(int, step);
    QFETCH(std::optional<SidebarSelection>, to);
    const QList<SidebarEntry> entries = sidebarEntries({}, showAdoptApps, categories());
    // Compares the optional page of an entry with a page; an entry that has none is never equal to
    // one, so it is passed over.
    const auto indexOf = [&entries](const SidebarSelection& page) {
        for (int at = 0; at < entries.size(); ++at) {
            if (entries.at(at).page == page)
                return at;
        }
        return -1;
    };
    const int start = indexOf(from);
    // Without this check a page missing from the list would start at -1, and a case that expects
    // no move would pass for the wrong reason, since sidebarRowAfter returns -1 unchanged.
    QVERIFY(start >= 0);
    QCOMPARE(sidebarRowAfter(entries, start, step), to ? indexOf(*to) : start);
}

void tst_Sidebar::arrowKeysLeaveOtherPlacesAlone()
{
    const QList<SidebarEntry> entries = sidebarEntries({}, true, categories());
    // A place outside the entries (a row made before the list changed) moves nowhere.
    QCOMPARE(sidebarRowAfter(entries, -1, 1), -1);
    // Here and in the check before it, the step points into the list, so the target alone would be
    // a valid index; it is the starting place that has to be tested. The cast is needed because
    // size() is wider than the int returned and QCOMPARE wants equal types.
    QCOMPARE(sidebarRowAfter(entries, int(entries.size()), -1), int(entries.size()));
    QCOMPARE(sidebarRowAfter({}, 0, 1), 0);
}

void tst_Sidebar::aSectionsFirstRowShowsItsCaption()
{
    const LocalizationTable::Override table({{QStringLiteral("sidebar.installed"), QStringLiteral("Installed")},
                                             {QStringLiteral("sidebar.updates"), QStringLiteral("Updates")},
                                             {QStringLiteral("sidebar.shelfSetup"), QStringLiteral("Shelf Setup")},
                                             {QStringLiteral("sidebar.health"), QStringLiteral("Maintenance")}});
    const QList<SidebarEntry> entries = sidebarEntries({}, true, categories());
    // Marks captions with the same dash as describe(), which keeps the MAINTENANCE caption apart
    // from the Maintenance row.
    const auto label = [](const SidebarEntry& entry) {
        return entry.kind == SidebarEntry::Kind::caption ? QStringLiteral("— ") + entry.title : entry.title;
    };
    // Each row as "row: what comes into view with it".
    QStringList revealed;
    for (int row = 0; row < entries.size(); ++row) {
        // sidebarEntryToReveal returns an index: the caption's for a row directly below one,
        // otherwise the row's own. Installed at 6 gives 5, the LIBRARY caption, while Updates at 7
        // gives 7.
        if (entries.at(row).kind == SidebarEntry::Kind::row)
            revealed.append(entries.at(row).title + QStringLiteral(": ") + label(entries.at(sidebarEntryToReveal(entries, row))));
    }
    QCOMPARE(revealed,
             (QStringList{QStringLiteral("Browse: — DISCOVER"), QStringLiteral("Featured: Featured"),
                          QStringLiteral("Top Charts: Top Charts"), QStringLiteral("Recently Added: Recently Added"),
                          QStringLiteral("Installed: — LIBRARY"), QStringLiteral("Updates: Updates"),
                          QStringLiteral("Adopt Apps: Adopt Apps"), QStringLiteral("Shelf Setup: — MANAGE"),
                          QStringLiteral("Maintenance: — MAINTENANCE"), QStringLiteral("Games: — CATEGORIES"),
                          QStringLiteral("Video: Video"), QStringLiteral("Other: Other")}));
    // An index outside the list comes back unchanged, as with sidebarRowAfter, so a caller has to
    // check it before using it to read an entry.
    QCOMPARE(sidebarEntryToReveal(entries, -1), -1);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_Sidebar)
#include "tst_Sidebar.moc"
