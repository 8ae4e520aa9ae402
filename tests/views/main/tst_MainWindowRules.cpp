/*
 * Calls the functions that decide the main window's layout, texts and parsing directly and
 * compares their results with fixed values, without creating a window. Qt Test runs a slot ending
 * in _data first to fill a table, then runs the slot of the same name without that suffix for the
 * rows in it. The two halves share only the columns, so names and types must agree between
 * addColumn, the streamed values and QFETCH. A failed QCOMPARE or QVERIFY leaves the slot for that
 * row, so later checks may build on earlier ones.
 */
#include "views/main/HeroCardText.h"
#include "views/main/MainWindowRules.h"
#include "views/main/ViewMode.h"

#include "support/Localizable.h"

#include <QtTest>

using namespace tarnova;

// The main window's rules as tables: widths by detail width, the page's
// title, sorts and content, identifiers of pages, view modes, the hero
// card's line of facts.
class tst_MainWindowRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds the table by name: a test slot and its _data partner have to be renamed
    // together, or the test runs without rows and its QFETCH calls fail.
    void widthsFollowTheDetailColumn_data();
    void widthsFollowTheDetailColumn();
    // Has no _data partner, because its expected value is the same for every width; it loops over
    // the widths itself and runs once.
    void utilityBarsKeepTheirWidth();
    void sortOptionsByPage_data();
    void sortOptionsByPage();
    void pageTitles_data();
    void pageTitles();
    void sortShowsOffTheLandingPage_data();
    void sortShowsOffTheLandingPage();
    void emptyPagesSayWhy_data();
    void emptyPagesSayWhy();
    void detailContentPicksTheFirstRuleThatHolds_data();
    void detailContentPicksTheFirstRuleThatHolds();
    void pageIdentifiersReadBack_data();
    void pageIdentifiersReadBack();
    void viewModesByRawValue_data();
    void viewModesByRawValue();
    void heroCardMetaLine_data();
    void heroCardMetaLine();
};

void tst_MainWindowRules::widthsFollowTheDetailColumn_data()
{
    // Values are streamed in the order the columns are added, and their types must match exactly.
    // That is why widths are written as 600.0 and not 600, which would be an int.
    QTest::addColumn<double>("detailWidth");
    QTest::addColumn<double>("contentWidth");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cardWidth");
    // The catalogue column is 40 narrower than the detail column, at most 1086 and a whole number of columns.
    QTest::newRow("before the first report") << initialDetailWidth << 1086.0 << 4 << 261.0;
    // 1500 less 40 is 1460, held to 1086. Four cards of 261 make 1044, and the remaining 42 is
    // three gaps of 14.
    QTest::newRow("wide window") << 1500.0 << 1086.0 << 4 << 261.0;
    // 600 less 40 is 560, used in full: two cards of 273 and one gap of 14.
    QTest::newRow("600: two columns") << 600.0 << 560.0 << 2 << 273.0;
    // 655 less 40 is 615, but the content width is only 574, which is two cards of 280 and a gap
    // of 14. The other 41 stays unused, neither stretching the cards nor making a third, narrower
    // column.
    QTest::newRow("smallest window's detail column") << 655.0 << 574.0 << 2 << 280.0;
    // 900 less 40 is 860. Two gaps of 14 leave 832 for three cards, so a card's width need not be
    // a whole number.
    QTest::newRow("three columns") << 900.0 << 860.0 << 3 << 277.3333333333333;
    // A single column has no gap, so the card takes the full 200 that is left of 240.
    QTest::newRow("too narrow for a card") << 240.0 << 200.0 << 1 << 200.0;
    // 10 less 40 would be negative, so the width stops at 0. The grid still reports one column,
    // not zero.
    QTest::newRow("nothing") << 10.0 << 0.0 << 1 << 0.0;
}

void tst_MainWindowRules::widthsFollowTheDetailColumn()
{
    QFETCH(double, detailWidth);
    QFETCH(double, contentWidth);
    QFETCH(int, columns);
    QFETCH(double, cardWidth);
    QCOMPARE(catalogContentWidth(detailWidth), contentWidth);
    // With false as the first argument the bar follows the catalogue column, so its maximum width
    // has to equal the content width checked just before, with a padding of 20.
    const TopBarFrame frame = topBarFrame(false, detailWidth);
    QCOMPARE(frame.maximumWidth, contentWidth);
    QCOMPARE(frame.horizontalPadding, 20.0);
    // The grid is given the expected content width, which the first comparison has already shown
    // to equal the computed one.
    const CardGridColumns grid = cardGridColumns(contentWidth);
    QCOMPARE(grid.count, columns);
    // QCOMPARE compares doubles with a relative tolerance, so a repeating fraction such as 277.333
    // can be written out as a literal.
    QCOMPARE(grid.width, cardWidth);
    // The cards fill the column they are given, never more.
    QVERIFY(grid.count * grid.width + (grid.count - 1) * cardSpacing <= contentWidth + 1e-9);
}

void tst_MainWindowRules::utilityBarsKeepTheirWidth()
{
    // With true as the first argument the detail width has no effect: even at 300, where a
    // catalogue page's bar would shrink, the frame stays 1086 wide with a padding of 24.
    for (const double width : {initialDetailWidth, 600.0, 300.0})
        QCOMPARE(topBarFrame(true, width), (TopBarFrame{1086, 24}));
}

void tst_MainWindowRules::sortOptionsByPage_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<QList<SortOption>>("options");
    // The list that pages without an order of their own share. QList equality depends on position,
    // so these tables fix the order of the options as well as which ones are offered.
    const QList<SortOption> plain{SortOption::mostPopular, SortOption::nameAZ, SortOption::nameZA};
    QTest::newRow("installed: recently installed first")
        << SidebarSelection::library(LibraryItem::installed)
        << QList<SortOption>{SortOption::recentlyInstalled, SortOption::mostPopular, SortOption::nameAZ,
                             SortOption::nameZA};
    // Here the page's extra options come after the shared ones, while the installed page puts its
    // extra option in front.
    QTest::newRow("recently added: oldest before newest")
        << SidebarSelection::discover(DiscoverItem::recentlyAdded)
        << QList<SortOption>{SortOption::mostPopular, SortOption::nameAZ, SortOption::nameZA, SortOption::oldest,
                             SortOption::newest};
    QTest::newRow("browse") << SidebarSelection::discover(DiscoverItem::browse) << plain;
    QTest::newRow("top charts") << SidebarSelection::discover(DiscoverItem::topCharts) << plain;
    QTest::newRow("updates") << SidebarSelection::library(LibraryItem::updates) << plain;
    QTest::newRow("adopt") << SidebarSelection::library(LibraryItem::adopt) << plain;
    QTest::newRow("category") << SidebarSelection::category(QStringLiteral("games")) << plain;
}

void tst_MainWindowRules::sortOptionsByPage()
{
    QFETCH(SidebarSelection, page);
    QFETCH(QList<SortOption>, options);
    QCOMPARE(sortOptions(page), options);
}

void tst_MainWindowRules::pageTitles_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("browse") << SidebarSelection::discover(DiscoverItem::browse) << "Browse";
    QTest::newRow("featured") << SidebarSelection::discover(DiscoverItem::featured) << "Featured";
    QTest::newRow("top charts") << SidebarSelection::discover(DiscoverItem::topCharts) << "Top Charts";
    QTest::newRow("recently added") << SidebarSelection::discover(DiscoverItem::recentlyAdded) << "Recently Added";
    QTest::newRow("installed") << SidebarSelection::library(LibraryItem::installed) << "Installed";
    QTest::newRow("updates") << SidebarSelection::library(LibraryItem::updates) << "Updates";
    QTest::newRow("adopt") << SidebarSelection::library(LibraryItem::adopt) << "Adopt Apps";
    QTest::newRow("known category") << SidebarSelection::category(QStringLiteral("music-audio")) << "Music & Audio";
    // The test's definitions hold only music-audio, so no name can be found for this category and
    // its raw identifier becomes the title.
    QTest::newRow("unknown category: its identifier")
        << SidebarSelection::category(QStringLiteral("retro-games")) << "retro-games";
    QTest::newRow("shelf setup") << SidebarSelection::shelfSetup() << localized(QStringLiteral("sidebar.shelfSetup"));
    QTest::newRow("maintenance") << SidebarSelection::maintenance() << localized(QStringLiteral("sidebar.health"));
}

void tst_MainWindowRules::pageTitles()
{
    QFETCH(SidebarSelection, page);
    QFETCH(QString, title);
    // The fixed titles stay as written whatever the table says.
    const LocalizationTable::Override table({{QStringLiteral("Browse"), QStringLiteral("Stöbern")},
                                             {QStringLiteral("sidebar.shelfSetup"), QStringLiteral("Shelf Setup")},
                                             {QStringLiteral("sidebar.health"), QStringLiteral("Maintenance")}});
    // Maps a category identifier to its display name and symbol name. The one entry serves the
    // known category row; leaving out retro-games is what makes the other category row take the
    // fallback.
    const CategoryDefinitions definitions{
        {QStringLiteral("music-audio"), {QStringLiteral("Music & Audio"), QStringLiteral("music.note")}}};
    QCOMPARE(pageTitle(page, definitions), title);
}

void tst_MainWindowRules::emptyPagesSayWhy_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("reason");
    using S = SidebarSelection;
    const QString none;
    // Takes plain C strings so that the rows below stay short, and decodes them as UTF-8 because
    // some reasons contain curly quotation marks. An empty headline marks a row where no text at
    // all is expected.
    const auto row = [](const char* tag, const S& page, const QString& search, int listed, int window,
                        const char* headline, const char* reason) {
        QTest::newRow(tag) << page << search << listed << window << QString::fromUtf8(headline)
                           << QString::fromUtf8(reason);
    };
    // Named as the sidebar names it: by the table where it has the category, else by its definition.
    row("category with no cask", S::category(QStringLiteral("ai")), none, 0, 30, "No apps in this category",
        "The catalogue has no cask filed under AI yet.");
    // The test's definition for pets supplies Pets & Animals here. The ai row shows the other
    // order: its definition says AI & Machine Learning, yet the expected text says AI.
    row("category the table lacks", S::category(QStringLiteral("pets")), none, 0, 30, "No apps in this category",
        "The catalogue has no cask filed under Pets & Animals yet.");
    row("unknown category: its identifier", S::category(QStringLiteral("retro-games")), none, 0, 30,
        "No apps in this category", "The catalogue has no cask filed under retro-games yet.");
    row("updates after the last update", S::library(LibraryItem::updates), none, 0, 30, "Everything is up to date",
        "Every installed app is at the catalogue's latest version. Apps that update themselves are counted only "
        "while greedy updates are on.");
    row("nothing to adopt", S::library(LibraryItem::adopt), none, 0, 30, "Nothing to adopt",
        "Every app found on this system that has a cask is already managed by Homebrew or on your ignore list in "
        "Shelf Setup.");
    row("nothing installed", S::library(LibraryItem::installed), none, 0, 30, "No apps installed",
        "Homebrew has installed no app on this system yet. Apps you install from the catalogue show up here.");
    // The only row with a window other than 30. The number has to reappear in the reason, so a
    // text with a fixed number of days would fail here.
    row("nothing recent in 60 days", S::discover(DiscoverItem::recentlyAdded), none, 0, 60, "Nothing added recently",
        "No cask joined the catalogue in the last 60 days. Choose a longer time above to see more.");
    row("no featured cask", S::discover(DiscoverItem::featured), none, 0, 30, "Nothing featured yet",
        "The catalogue holds none of the apps picked for this page yet.");
    row("top charts of an empty catalogue", S::discover(DiscoverItem::topCharts), none, 0, 30, "No apps to show",
        "The catalogue holds no casks yet. Sync it from Maintenance once this computer is online.");
    // A search speaks of itself before the page's own reason.
    row("search with no match", S::library(LibraryItem::updates), QStringLiteral("zzz"), 0, 30, "No results",
        "No cask on this page matches “zzz”. Check the spelling, or search from Browse to look through the whole "
        "catalogue.");
    // Without the search the Browse page returns no text, as a later row shows, so the search has
    // to be looked at before the page.
    row("search with no match on Browse", S::discover(DiscoverItem::browse), QStringLiteral("zzz"), 0, 30,
        "No results",
        "No cask on this page matches “zzz”. Check the spelling, or search from Browse to look through the whole "
        "catalogue.");
    // Nothing to say while casks show, or where no list is.
    row("a page with casks", S::library(LibraryItem::updates), none, 1, 30, "", "");
    // A listed count above zero is enough to suppress the text, even with a search in force.
    row("a search with a match", S::category(QStringLiteral("ai")), QStringLiteral("chat"), 3, 30, "", "");
    row("browse landing of an empty catalogue", S::discover(DiscoverItem::browse), none, 0, 30, "", "");
    row("maintenance", S::maintenance(), none, 0, 30, "", "");
    row("shelf setup", S::shelfSetup(), none, 0, 30, "", "");
}

void tst_MainWindowRules::emptyPagesSayWhy()
{
    QFETCH(SidebarSelection, page);
    QFETCH(QString, search);
    QFETCH(int, listed);
    QFETCH(int, window);
    QFETCH(QString, headline);
    QFETCH(QString, reason);
    const CategoryDefinitions definitions{
        {QStringLiteral("ai"), {QStringLiteral("AI & Machine Learning"), QStringLiteral("sparkles")}},
        {QStringLiteral("pets"), {QStringLiteral("Pets & Animals"), QStringLiteral("pawprint")}}};
    // The window column is a plain int holding a number of days, and the cast turns it into the
    // enum that the rule takes.
    const std::optional<EmptyPageText> text
        = emptyPageText(page, search, listed, static_cast<RecentlyAddedWindow>(window), definitions);
    // Checks presence first. On a mismatch the slot ends here, so the comparisons below run only
    // when a text was both expected and returned.
    QCOMPARE(text.has_value(), !headline.isEmpty());
    if (text) {
        QCOMPARE(text->headline, headline);
        QCOMPARE(text->reason, reason);
    }
}

void tst_MainWindowRules::sortShowsOffTheLandingPage_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<QString>("appliedSearch");
    QTest::addColumn<bool>("landing");
    QTest::addColumn<bool>("shows");
    const SidebarSelection browse = SidebarSelection::discover(DiscoverItem::browse);
    const SidebarSelection featured = SidebarSelection::discover(DiscoverItem::featured);
    QTest::newRow("browse, no search") << browse << QString() << true << false;
    // An applied search ends the landing state, since Browse then lists results, and the sort
    // control appears.
    QTest::newRow("browse, search applied") << browse << QStringLiteral("zed") << false << true;
    // Featured hides the sort control although it is not the landing page, so showsSort has to
    // look at the page as well as the flag. The next row shows that a search does not change this.
    QTest::newRow("featured") << featured << QString() << false << false;
    QTest::newRow("featured with a search") << featured << QStringLiteral("zed") << false << false;
    QTest::newRow("updates") << SidebarSelection::library(LibraryItem::updates) << QString() << false << true;
}

void tst_MainWindowRules::sortShowsOffTheLandingPage()
{
    QFETCH(SidebarSelection, page);
    QFETCH(QString, appliedSearch);
    QFETCH(bool, landing);
    QFETCH(bool, shows);
    QCOMPARE(isBrowseLanding(page, appliedSearch), landing);
    // The landing column serves twice: as the expected result above and as the input here, by
    // which time it is known to match what isBrowseLanding returned.
    QCOMPARE(showsSort(page, landing), shows);
}

void tst_MainWindowRules::detailContentPicksTheFirstRuleThatHolds_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("error");
    QTest::addColumn<DetailContent>("content");
    const SidebarSelection browse = SidebarSelection::discover(DiscoverItem::browse);
    QTest::newRow("catalogue") << browse << false << false << DetailContent::catalog;
    QTest::newRow("loading") << browse << true << false << DetailContent::loading;
    // Both flags are set, so this row fixes the order of the two rules: loading is tested before
    // error.
    QTest::newRow("loading wins over an error") << browse << true << true << DetailContent::loading;
    QTest::newRow("error") << browse << false << true << DetailContent::error;
    // Both flags are set and neither counts, so the page itself has to be tested before loading
    // and error.
    QTest::newRow("maintenance never loads") << SidebarSelection::maintenance() << true << true
                                             << DetailContent::maintenance;
    QTest::newRow("shelf setup never fails") << SidebarSelection::shelfSetup() << false << true
                                             << DetailContent::shelfSetup;
}

void tst_MainWindowRules::detailContentPicksTheFirstRuleThatHolds()
{
    QFETCH(SidebarSelection, page);
    QFETCH(bool, loading);
    QFETCH(bool, error);
    QFETCH(DetailContent, content);
    QCOMPARE(detailContent(page, loading, error), content);
}

void tst_MainWindowRules::pageIdentifiersReadBack_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<std::optional<SidebarSelection>>("page");
    // These rows make the round trip: the text comes from id() and must parse back to an equal
    // page. The category a.dotted.id contains dots itself, so the parser may not cut the
    // identifier at every dot or keep only its last part.
    for (const SidebarSelection& page :
         {SidebarSelection::discover(DiscoverItem::recentlyAdded), SidebarSelection::library(LibraryItem::adopt),
          SidebarSelection::shelfSetup(), SidebarSelection::maintenance(),
          SidebarSelection::category(QStringLiteral("developer-tools")),
          SidebarSelection::category(QStringLiteral("a.dotted.id"))})
        QTest::newRow(qPrintable(page.id())) << page.id() << std::optional(page);
    // From here on the rows must yield no page. This one has a known kind but an unknown item, so
    // the part after the dot is checked too and not replaced by a default.
    QTest::newRow("unknown discover item") << "discover.Trending" << std::optional<SidebarSelection>();
    QTest::newRow("no kind") << "Browse" << std::optional<SidebarSelection>();
    // A category name is otherwise free text, as a.dotted.id shows, but it may not be empty.
    QTest::newRow("empty category") << "category." << std::optional<SidebarSelection>();
    QTest::newRow("other manage page") << "manage.other" << std::optional<SidebarSelection>();
}

void tst_MainWindowRules::pageIdentifiersReadBack()
{
    QFETCH(QString, id);
    QFETCH(std::optional<SidebarSelection>, page);
    QCOMPARE(sidebarSelectionFromId(id), page);
}

void tst_MainWindowRules::viewModesByRawValue_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<ViewMode>>("mode");
    QTest::newRow("grid") << "grid" << std::optional(ViewMode::grid);
    QTest::newRow("list") << "list" << std::optional(ViewMode::list);
    // Matching is case sensitive: List is refused, not read as list.
    QTest::newRow("other case") << "List" << std::optional<ViewMode>();
    QTest::newRow("other text") << "cards" << std::optional<ViewMode>();
    QTest::newRow("empty") << "" << std::optional<ViewMode>();
}

void tst_MainWindowRules::viewModesByRawValue()
{
    QFETCH(QString, raw);
    QFETCH(std::optional<ViewMode>, mode);
    QCOMPARE(viewModeFromRaw(raw), mode);
    // Only a recognised mode can be turned back into text. Together with the comparison above this
    // keeps viewModeFromRaw and rawValue inverse to each other for grid and list.
    if (mode)
        QCOMPARE(rawValue(*mode), raw);
}

void tst_MainWindowRules::heroCardMetaLine_data()
{
    QTest::addColumn<std::optional<QString>>("downloads");
    QTest::addColumn<QString>("version");
    QTest::addColumn<std::optional<QString>>("category");
    QTest::addColumn<QString>("line");
    // The raw version 1.4.2,501 goes through normalizedVersion first, and only the part before the
    // comma reaches the line. The download count arrives already shortened to 12K, and the line
    // adds the word pours.
    QTest::newRow("every fact") << std::optional<QString>(QStringLiteral("12K")) << normalizedVersion(QStringLiteral("1.4.2,501"))
                                << std::optional<QString>(QStringLiteral("Developer Tools"))
                                << "12K pours · v1.4.2 · Developer Tools";
    // A missing fact takes its separator with it, so a version alone has no dot before or after
    // it.
    QTest::newRow("version alone") << std::optional<QString>() << QStringLiteral("1.4.2") << std::optional<QString>()
                                   << "v1.4.2";
    QTest::newRow("count, no category") << std::optional<QString>(QStringLiteral("950")) << QStringLiteral("2024.1")
                                        << std::optional<QString>() << "950 pours · v2024.1";
    // The v goes in front of versions such as 1.4.2 and 2024.1, but latest would read as vlatest,
    // so it stands alone.
    QTest::newRow("a version that is a word shows without the v")
        << std::optional<QString>() << normalizedVersion(QStringLiteral("latest")) << std::optional<QString>(QStringLiteral("Games"))
        << "latest · Games";
}

void tst_MainWindowRules::heroCardMetaLine()
{
    QFETCH(std::optional<QString>, downloads);
    QFETCH(QString, version);
    QFETCH(std::optional<QString>, category);
    QFETCH(QString, line);
    // The namespace has to be written out: inside this class the plain name finds the test slot,
    // which takes no arguments and hides the function under test.
    QCOMPARE(tarnova::heroCardMetaLine(downloads, version, category), line);
}

// Generates a main function with a QCoreApplication, so the tests run without a display. The moc
// include after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(tst_MainWindowRules)
#include "tst_MainWindowRules.moc"
