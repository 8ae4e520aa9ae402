/*
 * Checks how a list of casks becomes the ordered list a page shows. Small hand-built inputs go
 * through page selection, search filtering and sorting, first stage by stage and then chained
 * through filteredCasks() and filtered(), and most checks compare the resulting tokens in order.
 * The lookup helpers that feed those stages, such as search keys, name ranks and date columns, are
 * also tested directly or as an alternative route to the same order. Name order follows the
 * process-wide default locale, so that locale is pinned before the first test and restored after
 * every row.
 */
#include "catalog_model/CatalogFilteredProjection.h"

#include "CatalogCasks.h"

#include <QtTest>

using namespace tarnova;
using test::catalogCask;
using test::tokensOf;

namespace {

// Gives the first day of a month in 2026, in UTC so that the machine's time zone has no influence.
// Two calls with the same arguments yield the same instant, which the sort data uses to make an
// installation-time tie.
QDateTime at(int month, int hour = 10)
{
    return QDateTime(QDate(2026, month, 1), QTime(hour, 0), Qt::UTC);
}

// Six casks and a machine on which some are installed.
CatalogFilteredProjectionInput pageInput()
{
    CatalogFilteredProjectionInput input;
    for (const char* token : {"a", "b", "c", "d", "e", "f"})
        input.casks.append(catalogCask(QString::fromLatin1(token)));
    // Copies casks out of input.casks by position, so the list must be filled before the first
    // call and each index must lie between 0 and 5. For example, {1, 3, 4} yields b, d and e.
    const auto pick = [&](std::initializer_list<int> indexes) {
        QList<Cask> picked;
        for (int i : indexes)
            picked.append(input.casks[i]);
        return picked;
    };
    input.library.installedCasks = pick({1, 3, 4});
    input.library.updatableCasks = pick({3});
    input.library.adoptableCasks = pick({4});
    input.library.casksByCategory.insert(QStringLiteral("games"), pick({0, 5}));
    // c and b tie at 30 and are listed here in the opposite order to the catalogue. The featured
    // page must still give e, b, c and then the uncounted a, d, f, so ties are settled by
    // catalogue position.
    input.downloadCounts = {{QStringLiteral("c"), 30}, {QStringLiteral("e"), 50}, {QStringLiteral("b"), 30}};
    // Listed as f then b, while the page is expected to give b before f: this list decides
    // membership, not order.
    input.recentTokens = {QStringLiteral("f"), QStringLiteral("b")};
    // e is deliberately left out. Adding it would remove the only cask that reaches the recently
    // added page by being undated.
    input.addedDates = {{QStringLiteral("a"), QStringLiteral("2020-01-01")},
                        {QStringLiteral("b"), QStringLiteral("2026-12-01")},
                        {QStringLiteral("c"), QStringLiteral("2020-01-01")},
                        {QStringLiteral("d"), QStringLiteral("2020-01-01")},
                        {QStringLiteral("f"), QStringLiteral("2026-12-10")}};
    // A table that covers the catalogue: the one cask it lacks came after it.
    input.undatedAreRecent = true;
    return input;
}

// Names that tie under a case-insensitive comparison, equal counts, equal
// dates and equal installation times.
CatalogFilteredProjectionInput sortInput()
{
    CatalogFilteredProjectionInput input;
    // Each pair of equal names is split by other casks, Zephyr at positions 0 and 2 and Alpha at 1
    // and 4, so a sort that fails to keep ties in input order shows up in the expected tokens.
    input.casks = {catalogCask(QStringLiteral("zephyr-a"), QStringLiteral("Zephyr")),
                   catalogCask(QStringLiteral("alpha"), QStringLiteral("Alpha")),
                   catalogCask(QStringLiteral("zephyr-b"), QStringLiteral("zephyr")),
                   catalogCask(QStringLiteral("beta"), QStringLiteral("Beta")),
                   catalogCask(QStringLiteral("alpha-2"), QStringLiteral("alpha"))};
    // alpha has no entry in this table or in the two date tables below, which makes it the cask
    // that shows where missing values are placed.
    input.downloadCounts = {{QStringLiteral("zephyr-a"), 5},
                            {QStringLiteral("zephyr-b"), 5},
                            {QStringLiteral("beta"), 9},
                            {QStringLiteral("alpha-2"), 1}};
    input.addedDates = {{QStringLiteral("zephyr-a"), QStringLiteral("2026-01-02")},
                        {QStringLiteral("zephyr-b"), QStringLiteral("2026-01-02")},
                        {QStringLiteral("beta"), QStringLiteral("2025-12-31")},
                        {QStringLiteral("alpha-2"), QStringLiteral("2026-02-10")}};
    input.installedDates = {{QStringLiteral("zephyr-a"), at(3)}, {QStringLiteral("beta"), at(3)},
                            {QStringLiteral("alpha-2"), at(4)}};
    // Ranks are derived from the finished cask list, so this has to come after the casks are set.
    // Tests that want names compared directly replace the ranks with an empty value.
    input.nameRanks = makeCatalogNameRanks(input.casks);
    return input;
}

} // namespace

// Qt Test runs the private slots as tests, and pairs a slot with its data function purely by the
// _data suffix. Renaming one without the other breaks the pairing, and each QFETCH variable must
// match a column name and type declared there.
class tst_CatalogFilteredProjection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    // Runs after every data row, also when a row fails, so a locale set by
    // nameOrderUnderTheLocale() cannot leak into the next row or test.
    void cleanup() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void pages_data();
    void pages();
    void featuredKeepsTheHundredMostInstalled_data();
    void featuredKeepsTheHundredMostInstalled();
    void recentlyAddedWithoutADatesTable();
    void search_data();
    void search();
    void searchKeys();
    void nameRanksAreCompetitionRanks();
    void sorts_data();
    void sorts();
    void nameOrderUnderTheLocale_data();
    void nameOrderUnderTheLocale();
    void datesTableMissing_data();
    void datesTableMissing();
    void pageThenSearchThenSort();
    void installedDatesLeaveUndatedOut();
    void filteredPrefixOutlivesItsInput_data();
    void filteredPrefixOutlivesItsInput();
};

void tst_CatalogFilteredProjection::pages_data()
{
    QTest::addColumn<SidebarSelection>("page");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("browse: the catalogue") << SidebarSelection::discover(DiscoverItem::browse)
                                           << QStringList{"a", "b", "c", "d", "e", "f"};
    // Download counts are present in the input, yet the order stays that of the catalogue: page
    // selection does not rank this page, unlike featured.
    QTest::newRow("top charts: the catalogue") << SidebarSelection::discover(DiscoverItem::topCharts)
                                               << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("featured: by downloads, ties in catalogue order")
        << SidebarSelection::discover(DiscoverItem::featured) << QStringList{"e", "b", "c", "a", "d", "f"};
    QTest::newRow("recently added: recent tokens and casks the table lacks")
        << SidebarSelection::discover(DiscoverItem::recentlyAdded) << QStringList{"b", "e", "f"};
    QTest::newRow("installed") << SidebarSelection::library(LibraryItem::installed) << QStringList{"b", "d", "e"};
    QTest::newRow("updates") << SidebarSelection::library(LibraryItem::updates) << QStringList{"d"};
    QTest::newRow("adopt") << SidebarSelection::library(LibraryItem::adopt) << QStringList{"e"};
    QTest::newRow("category") << SidebarSelection::category(QStringLiteral("games")) << QStringList{"a", "f"};
    // The input's category map has no "finance" key, so this row covers a failed lookup, which
    // must give an empty list.
    QTest::newRow("category without casks") << SidebarSelection::category(QStringLiteral("finance")) << QStringList{};
    // This page and maintenance list no casks, so they must come out empty even though the
    // catalogue is full.
    QTest::newRow("shelf setup") << SidebarSelection::shelfSetup() << QStringList{};
    QTest::newRow("maintenance") << SidebarSelection::maintenance() << QStringList{};
}

void tst_CatalogFilteredProjection::pages()
{
    QFETCH(SidebarSelection, page);
    QFETCH(QStringList, tokens);
    // Every row starts from a fresh input and changes only the selected page, so differences
    // between rows come from the selection alone.
    CatalogFilteredProjectionInput input = pageInput();
    input.selectedSidebar = page;
    QCOMPARE(tokensOf(input.pageCasks()), tokens);
}

void tst_CatalogFilteredProjection::featuredKeepsTheHundredMostInstalled_data()
{
    QTest::addColumn<int>("casks");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<int>("size");
    // Below the limit of 100 nothing is cut, but the list is still ordered by count: c79 has the
    // count 79 and leads.
    QTest::newRow("80 casks: all of them") << 80 << true << QStringList{"c79", "c78"} << 80;
    QTest::newRow("5,000 casks: the 100 most installed") << 5000 << true << QStringList{"c4999", "c4998"} << 100;
    // Without counts all casks tie, so catalogue order decides both which 100 remain and how they
    // are ordered.
    QTest::newRow("no counts: the first 100") << 5000 << false << QStringList{"c0", "c1"} << 100;
}

void tst_CatalogFilteredProjection::featuredKeepsTheHundredMostInstalled()
{
    QFETCH(int, casks);
    QFETCH(bool, counted);
    QFETCH(QStringList, head);
    QFETCH(int, size);
    CatalogFilteredProjectionInput input;
    input.selectedSidebar = SidebarSelection::discover(DiscoverItem::featured);
    for (int i = 0; i < casks; ++i) {
        const QString token = QStringLiteral("c%1").arg(i);
        input.casks.append(catalogCask(token));
        // The count equals the index, so the most installed casks sit at the end of the catalogue.
        // Cutting to 100 before sorting would keep c0 to c99 and fail the 5,000 row.
        if (counted)
            input.downloadCounts.insert(token, i);
    }
    const QList<Cask> featured = input.pageCasks();
    // The size is checked first because first(2) needs at least two elements; a failed QCOMPARE
    // returns from the function before that call.
    QCOMPARE(featured.size(), size);
    QCOMPARE(tokensOf(featured.first(2)), head);
}

void tst_CatalogFilteredProjection::recentlyAddedWithoutADatesTable()
{
    CatalogFilteredProjectionInput input = pageInput();
    input.selectedSidebar = SidebarSelection::discover(DiscoverItem::recentlyAdded);
    // undatedAreRecent stays true here. With an empty table every cask is undated, and the flag
    // must not then turn the whole catalogue into recent additions; only the recent tokens b and f
    // remain.
    input.addedDates.clear();
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its comma and pass QCOMPARE too many arguments.
    QCOMPARE(tokensOf(input.pageCasks()), (QStringList{"b", "f"}));
}

void tst_CatalogFilteredProjection::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("keysHeld");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("empty query keeps all") << "" << true << QStringList{"sample-editor", "nameless", "cafe", "spaced"};
    QTest::newRow("display name, any case") << "SaMPle" << true << QStringList{"sample-editor"};
    QTest::newRow("description") << "edits code" << true << QStringList{"sample-editor"};
    QTest::newRow("token of a cask without names") << "nameless" << true << QStringList{"nameless"};
    // The fields are joined by line breaks, so the key holds "sample code editor", a break, then
    // "sample-editor". Joined by spaces, the text would contain "editor sample" and match wrongly.
    QTest::newRow("spanning name and token finds nothing") << "editor sample" << true << QStringList{};
    // A query of only a space is a real search, not an empty one: it matches the names "Sample
    // Code Editor" and "Spaced Out" and drops the two casks without a space in their key.
    QTest::newRow("one space") << " " << true << QStringList{"sample-editor", "spaced"};
    // In the key, "editor" is followed by a line break or a hyphen-free end of field, never by a
    // space. Trimming the query would make it find sample-editor.
    QTest::newRow("not trimmed") << "editor " << true << QStringList{};
    // The query spells é as e plus a combining accent, while the name holds the single character.
    // They match only if both are brought to one form before comparing.
    QTest::newRow("decomposed accent finds the composed one") << "Cafe\u0301" << true << QStringList{"cafe"};
    QTest::newRow("keys built when none are held") << "cAFÉ" << false << QStringList{"cafe"};
    QTest::newRow("homepage is not searched") << "example.com" << true << QStringList{};
}

void tst_CatalogFilteredProjection::search()
{
    QFETCH(QString, query);
    QFETCH(bool, keysHeld);
    QFETCH(QStringList, tokens);
    Cask nameless = catalogCask(QStringLiteral("nameless"));
    Cask sample = catalogCask(QStringLiteral("sample-editor"), QStringLiteral("Sample Code Editor"),
                              QStringLiteral("Edits code"));
    sample.name.append(QStringLiteral("Second Name"));
    const QList<Cask> casks{sample, nameless, catalogCask(QStringLiteral("cafe"), QStringLiteral("Café")),
                            catalogCask(QStringLiteral("spaced"), QStringLiteral("Spaced Out"))};
    // An empty key table stands for keys that were not prepared; the filter must then work from
    // the casks themselves rather than find nothing.
    const CatalogSearchKeys keys = keysHeld ? makeCatalogSearchKeys(casks) : CatalogSearchKeys();
    QCOMPARE(tokensOf(filterCasksBySearch(query, casks, keys)), tokens);
}

void tst_CatalogFilteredProjection::searchKeys()
{
    const QList<Cask> casks{catalogCask(QStringLiteral("iterm2"), QStringLiteral("iTerm2"), QStringLiteral("Terminal")),
                            catalogCask(QStringLiteral("bare")),
                            catalogCask(QStringLiteral("iterm2"), QStringLiteral("Later Entry"))};
    const CatalogSearchKeys keys = makeCatalogSearchKeys(casks);
    // Three casks but two tokens: the repeated iterm2 shares one entry, and the value below shows
    // that the first cask's name and description win over "Later Entry".
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.value(QStringLiteral("iterm2")), QStringLiteral("iterm2\niterm2\nterminal"));
    // A cask created with a token alone has that token in both leading fields. The empty
    // description still leaves its separator, hence the trailing line break.
    QCOMPARE(keys.value(QStringLiteral("bare")), QStringLiteral("bare\nbare\n"));
}

void tst_CatalogFilteredProjection::nameRanksAreCompetitionRanks()
{
    const QList<Cask> casks{catalogCask(QStringLiteral("b"), QStringLiteral("Beta")),
                            catalogCask(QStringLiteral("a2"), QStringLiteral("alpha")),
                            catalogCask(QStringLiteral("a1"), QStringLiteral("Alpha")),
                            catalogCask(QStringLiteral("c"), QStringLiteral("Gamma")),
                            catalogCask(QStringLiteral("b"), QStringLiteral("Zulu"))};
    const CatalogNameRanks ranks = makeCatalogNameRanks(casks);
    // alpha and Alpha share rank 0, so Beta gets 2, the number of casks before it, and rank 1 is
    // unused. Token b occurs twice and keeps the rank of its first cask, Beta, not that of Zulu.
    QCOMPARE(ranks.byToken(), (QHash<QString, qsizetype>{{QStringLiteral("a2"), 0},
                                                         {QStringLiteral("a1"), 0},
                                                         {QStringLiteral("b"), 2},
                                                         {QStringLiteral("c"), 3}}));
    // Each position reads its token's rank, a repeated token's included.
    QCOMPARE(*ranks.find(casks[4]), 2);
    // An unknown cask gives a null pointer rather than a rank, so callers have to test the result
    // before dereferencing it.
    QCOMPARE(ranks.find(catalogCask(QStringLiteral("unknown"))), nullptr);
}

void tst_CatalogFilteredProjection::sorts_data()
{
    QTest::addColumn<SortOption>("option");
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("most popular: uncounted last, ties kept")
        << SortOption::mostPopular << true << QStringList{"beta", "zephyr-a", "zephyr-b", "alpha-2", "alpha"};
    QTest::newRow("name A-Z: equal names keep their order")
        << SortOption::nameAZ << true << QStringList{"alpha", "alpha-2", "beta", "zephyr-a", "zephyr-b"};
    QTest::newRow("name A-Z without ranks: the collator")
        << SortOption::nameAZ << false << QStringList{"alpha", "alpha-2", "beta", "zephyr-a", "zephyr-b"};
    // Reversing the A-Z result would put zephyr-b before zephyr-a. Only the comparison is turned
    // round, so equal names keep their input order in both directions.
    QTest::newRow("name Z-A: not the reverse for equal names")
        << SortOption::nameZA << true << QStringList{"zephyr-a", "zephyr-b", "beta", "alpha", "alpha-2"};
    // alpha-2 was installed in April and leads. beta and zephyr-a share one March instant and fall
    // back to name order, as do alpha and zephyr-b, which have no date.
    QTest::newRow("recently installed: latest first, same instant by name, undated by name")
        << SortOption::recentlyInstalled << true << QStringList{"alpha-2", "beta", "zephyr-a", "alpha", "zephyr-b"};
    // A missing date counts as later than any known one, which puts alpha first here and last in
    // the oldest row.
    QTest::newRow("newest: undated first")
        << SortOption::newest << true << QStringList{"alpha", "alpha-2", "zephyr-a", "zephyr-b", "beta"};
    QTest::newRow("oldest: undated last")
        << SortOption::oldest << true << QStringList{"beta", "zephyr-a", "zephyr-b", "alpha-2", "alpha"};
}

void tst_CatalogFilteredProjection::sorts()
{
    QFETCH(SortOption, option);
    QFETCH(bool, ranked);
    QFETCH(QStringList, tokens);
    CatalogFilteredProjectionInput input = sortInput();
    if (!ranked)
        input.nameRanks = {};
    QCOMPARE(tokensOf(sortCatalogCasks(option, input.casks, input)), tokens);
    // The columns laid out by position give the same order as the maps.
    input.downloadCountColumn = makeInstallCountColumn(input.casks, input.downloadCounts);
    input.addedDateColumn = makeAddedDateColumn(input.casks, input.addedDates);
    input.installedDateColumn = makeInstalledDateColumn(input.casks, input.installedDates);
    // With the maps emptied, the counts and dates can only come from the columns, so the second
    // comparison cannot pass by reading the maps again. The columns must be built before this
    // point.
    input.downloadCounts.clear();
    input.addedDates.clear();
    input.installedDates.clear();
    QCOMPARE(tokensOf(sortCatalogCasks(option, input.casks, input)), tokens);
}

void tst_CatalogFilteredProjection::nameOrderUnderTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("tokens");
    // Accented letters sort beside their base letter: Éclair directly after eclair, Örn between
    // Éclair and Pixel. Plain code-point order would instead put both after Zephyr, which is what
    // the C, C.UTF-8 and POSIX rows guard against.
    const QStringList latin{"alpha", "beta", "eclair", "eclair-acute", "orn", "pixel", "zephyr-a", "zephyr-b"};
    QTest::newRow("American English") << "en_US" << latin;
    QTest::newRow("Swedish: Ö after Z") << "sv_SE"
                                       << QStringList{"alpha", "beta", "eclair", "eclair-acute", "pixel", "zephyr-a",
                                                      "zephyr-b", "orn"};
    // What LANG=C, LANG=C.UTF-8 and no LANG at all give the program.
    QTest::newRow("C") << "C" << latin;
    QTest::newRow("C.UTF-8") << "C.UTF-8" << latin;
    QTest::newRow("POSIX") << "POSIX" << latin;
}

void tst_CatalogFilteredProjection::nameOrderUnderTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, tokens);
    // Must come before the ranks are made, since they record the name order of the locale in force
    // at that moment.
    QLocale::setDefault(QLocale(locale));
    CatalogFilteredProjectionInput input;
    input.casks = {catalogCask(QStringLiteral("zephyr-a"), QStringLiteral("Zephyr")),
                   catalogCask(QStringLiteral("beta"), QStringLiteral("beta")),
                   catalogCask(QStringLiteral("orn"), QStringLiteral("\u00d6rn")),
                   catalogCask(QStringLiteral("eclair-acute"), QStringLiteral("\u00c9clair")),
                   catalogCask(QStringLiteral("alpha"), QStringLiteral("Alpha")),
                   catalogCask(QStringLiteral("zephyr-b"), QStringLiteral("zephyr")),
                   catalogCask(QStringLiteral("pixel"), QStringLiteral("Pixel")),
                   catalogCask(QStringLiteral("eclair"), QStringLiteral("eclair"))};
    input.nameRanks = makeCatalogNameRanks(input.casks);
    QCOMPARE(tokensOf(sortCatalogCasks(SortOption::nameAZ, input.casks, input)), tokens);
    // Dereferences the lookup without a null check, which holds only because the ranks were made
    // from this same list.
    const auto rank = [&](int position) { return *input.nameRanks.find(input.casks[position]); };
    // Case alone makes no difference; an accent does.
    QCOMPARE(rank(0), rank(5));
    // eclair-acute stands before eclair in the input. Were the two names equal, the stable sort
    // would leave them that way round and the expected order would fail.
    QVERIFY(rank(3) != rank(7));

    // Names compared one by one, as for a cask the ranks do not know, agree.
    input.nameRanks = {};
    QCOMPARE(tokensOf(sortCatalogCasks(SortOption::nameAZ, input.casks, input)), tokens);
}

void tst_CatalogFilteredProjection::datesTableMissing_data()
{
    QTest::addColumn<SortOption>("option");
    QTest::newRow("newest") << SortOption::newest;
    QTest::newRow("oldest") << SortOption::oldest;
}

void tst_CatalogFilteredProjection::datesTableMissing()
{
    QFETCH(SortOption, option);
    CatalogFilteredProjectionInput input = sortInput();
    input.addedDates.clear();
    // With no dates at all, both options must leave the list as it came: zephyr-a, alpha,
    // zephyr-b, beta, alpha-2.
    QCOMPARE(tokensOf(sortCatalogCasks(option, input.casks, input)), tokensOf(input.casks));
}

void tst_CatalogFilteredProjection::pageThenSearchThenSort()
{
    CatalogFilteredProjectionInput input = sortInput();
    input.selectedSidebar = SidebarSelection::discover(DiscoverItem::featured);
    input.searchText = QStringLiteral("ALPHA");
    input.searchKeys = makeCatalogSearchKeys(input.casks);
    input.sortOption = SortOption::nameZA;
    // The result shows the order of the stages. Featured ranks alpha-2, with count 1, before the
    // uncounted alpha; the search keeps just these two, and their equal names preserve the page's
    // order. Sorting straight from the catalogue would give alpha first.
    QCOMPARE(tokensOf(input.filteredCasks()), (QStringList{"alpha-2", "alpha"}));
}

void tst_CatalogFilteredProjection::installedDatesLeaveUndatedOut()
{
    LocalCaskInstallation dated;
    dated.token = QStringLiteral("dated");
    dated.installedAt = at(5);
    LocalCaskInstallation undated;
    undated.token = QStringLiteral("undated");
    // The installation without a time gets no entry at all, rather than one holding an invalid
    // date, so a lookup by its token finds nothing.
    QCOMPARE(installedDatesByToken({{dated.token, dated}, {undated.token, undated}}),
             (InstalledDates{{QStringLiteral("dated"), at(5)}}));
}

void tst_CatalogFilteredProjection::filteredPrefixOutlivesItsInput_data()
{
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("revealed");
    QTest::addColumn<int>("shown");
    QTest::newRow("more than revealed") << 350 << 200 << 200;
    // Asking for 200 of 120 results must give 120. QList's own first() requires a count within the
    // list's size, so this limit has to come from FilteredCasks.
    QTest::newRow("fewer than revealed") << 120 << 200 << 120;
    QTest::newRow("exactly revealed") << 200 << 200 << 200;
}

void tst_CatalogFilteredProjection::filteredPrefixOutlivesItsInput()
{
    QFETCH(int, results);
    QFETCH(int, revealed);
    QFETCH(int, shown);
    QList<Cask> catalogue;
    for (int i = 0; i < results; ++i)
        catalogue.append(catalogCask(QStringLiteral("c%1").arg(i)));
    // Declared outside the block below so that it survives the input, which is destroyed at the
    // closing brace before anything is read from the result.
    FilteredCasks filtered;
    {
        CatalogFilteredProjectionInput input;
        input.casks = catalogue;
        input.selectedSidebar = SidebarSelection::discover(DiscoverItem::browse);
        input.sortOption = SortOption::nameAZ;
        input.nameRanks = makeCatalogNameRanks(input.casks);
        filtered = input.filtered();
    }
    // The catalogue moves on (a reload); the list still reads what it was computed from.
    catalogue.first().token = QStringLiteral("changed");
    catalogue.clear();
    QCOMPARE(filtered.size(), results);
    const QList<Cask> prefix = filtered.first(revealed);
    QCOMPARE(prefix.size(), shown);
    // c0 comes first in name order, and it is also the catalogue entry renamed above, so seeing
    // the old token shows that the later change did not reach the result.
    QCOMPARE(prefix.first().token, QStringLiteral("c0"));
    // Taking a prefix does not shorten the result: with 350 casks and 200 revealed, the full list
    // still has 350.
    QCOMPARE(filtered.toList().size(), results);
}

// Supplies a main() that runs the tests without a GUI application. The .moc include after it is
// needed because a class with Q_OBJECT is declared in a source file rather than a header.
QTEST_GUILESS_MAIN(tst_CatalogFilteredProjection)
#include "tst_CatalogFilteredProjection.moc"
